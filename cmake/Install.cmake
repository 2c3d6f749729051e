# Installing and packaging. The program and its run-time libraries go into one private folder,
# <prefix>/lib/quillsnap, which stays the program folder (the libraries are looked for beside the
# program first); <prefix>/bin/quillsnap links to the program there. Per-user files live in
# $XDG_CONFIG_HOME/quillsnap: the installed folder holds no portable-install marker.
include(GNUInstallDirs)
set(QS_PRIVATE_DIR ${CMAKE_INSTALL_LIBDIR}/quillsnap)
if(CMAKE_INSTALL_LIBDIR MATCHES "/")
  set(QS_PRIVATE_DIR lib/quillsnap)
endif()

install(TARGETS quillsnap quillsnap-mail-account RUNTIME DESTINATION ${QS_PRIVATE_DIR})
install(TARGETS IK5COM IK5FILE IK5PRINT IK5EFFECT qs_mapi LIBRARY DESTINATION ${QS_PRIVATE_DIR})
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${QS_PRIVATE_DIR}/quillsnap \"\${bin}/quillsnap\" SYMBOLIC)
  file(CREATE_LINK ../${QS_PRIVATE_DIR}/quillsnap-mail-account
       \"\${bin}/quillsnap-mail-account\" SYMBOLIC)
")

install(FILES ${CMAKE_SOURCE_DIR}/dist/quillsnap.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/quillsnap.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME org.quillsnap.Quillsnap.metainfo.xml)

# The program's icon for the desktop's icon theme, drawn by the same generator as its resources.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(QS_ICON_DIR ${CMAKE_BINARY_DIR}/hicolor)
add_custom_command(OUTPUT ${QS_ICON_DIR}/256x256/apps/quillsnap.png
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/res/tools/make_images.py --hicolor ${QS_ICON_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/res/tools/make_images.py
  COMMENT "Drawing the program icon for the icon theme")
add_custom_target(qs_theme_icons ALL DEPENDS ${QS_ICON_DIR}/256x256/apps/quillsnap.png)
install(DIRECTORY ${QS_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# A Debian package: `cpack -G DEB` in the build folder (scripts/package.sh).
set(CPACK_PACKAGE_NAME quillsnap)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_CONTACT "Quillsnap developers <quillsnap@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Resize photos and send them with your mail program")
set(CPACK_PACKAGE_DESCRIPTION "Drop photos or folders on the window: each becomes a resized, turned JPEG attachment with a thumbnail; the mail goes to your own mail program.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The run-time libraries are loaded by name at run time, so their dependencies are declared
# from them as well as from the program (dpkg-shlibdeps reads every ELF file installed).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, fonts-ipafont-mincho")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "msmtp-mta")
set(CPACK_GENERATOR DEB)
include(CPack)
