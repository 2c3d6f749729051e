cmake_minimum_required(VERSION 3.25)
# The layering check itself: each scratch tree holds one bad include and must fail with its
# message; a tree of allowed includes must pass.
set(scratch ${WORK_DIR}/layering-scratch)

function(expect name want_ok want_text)
  # ARGN: pairs of file and content
  file(REMOVE_RECURSE ${scratch})
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET args ${i} path)
    list(GET args ${j} text)
    file(WRITE ${scratch}/${path} "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${scratch} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(want_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check failed on allowed includes:\n${err}")
  elseif(NOT want_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${name}: the check passed a bad include")
  elseif(NOT want_ok AND NOT err MATCHES "${want_text}")
    message(FATAL_ERROR "${name}: wrong message:\n${err}")
  endif()
endfunction()

set(header "settings/SetupInfo.h" "#pragma once")
expect(upward_model_to_window FALSE "settings may not include ui/frame"
  ${header} "ui/frame/MainFrame.h" "#pragma once"
  "settings/SetupInfo.cpp" "#include \"ui/frame/MainFrame.h\"")
expect(sideways_family FALSE "ui/thumbnail may not include ui/setup"
  "ui/setup/SetupDialog.h" "#pragma once"
  "ui/thumbnail/ThumbnailView.cpp" "#include \"ui/setup/SetupDialog.h\"")
expect(anybody_includes_app FALSE "ui/frame may not include app"
  "app/QuillsnapApp.h" "#pragma once"
  "ui/frame/MainFrame.cpp" "#include \"app/QuillsnapApp.h\"")
expect(platform_includes_program FALSE "platform/core may not include settings"
  ${header} "platform/core/src/File.cpp" "#include \"settings/SetupInfo.h\"")
expect(bare_program_header FALSE "program header without its folder"
  ${header} "doc/QuillsnapDoc.cpp" "#include \"SetupInfo.h\"")
expect(qt_in_program FALSE "includes Qt"
  "doc/QuillsnapDoc.cpp" "#include <QWidget>")
# The libraries beneath the program: the vCard reader by folder, the interface headers of
# the imaging library and the mail provider by name, their own sources' headers by nobody.
set(libraries "vcard/VCardReader.h" "#pragma once" "ik5/include/IK5.h" "#pragma once"
  "ik5/src/file/Decoders.h" "#pragma once" "mapi/include/MAPI.h" "#pragma once"
  "mapi/src/Outbox.h" "#pragma once")
expect(vcard_where_the_table_has_none FALSE "photo may not include vcard"
  ${libraries} "photo/PhotoItem.cpp" "#include \"vcard/VCardReader.h\"")
expect(imaging_header_in_a_model FALSE "address may not include ik5"
  ${libraries} "address/AddressBook.cpp" "#include \"IK5.h\"")
expect(mail_header_in_a_window FALSE "ui/compose may not include mapi"
  ${libraries} "ui/compose/MailView.cpp" "#include \"MAPI.h\"")
expect(provider_source_header FALSE "a header of mapi's own sources"
  ${libraries} "address/AddressBookImport.cpp" "#include \"Outbox.h\"")
expect(imaging_source_header FALSE "a header of ik5's own sources"
  ${libraries} "mapi/src/MimeComposer.cpp" "#include \"file/Decoders.h\"")
expect(vcard_upward FALSE "vcard may not include address"
  ${libraries} "address/AddressBook.h" "#pragma once"
  "vcard/VCardReader.cpp" "#include \"address/AddressBook.h\"")
expect(provider_uses_the_gui FALSE "mapi uses the platform's core only"
  ${libraries} "platform/gui/include/WinUser.h" "#pragma once"
  "mapi/src/ProviderUi.cpp" "#include \"WinUser.h\"")
expect(allowed_includes TRUE ""
  ${header} "ui/frame/MainFrame.h" "#pragma once" ${libraries}
  "doc/QuillsnapDoc.cpp" "#include \"settings/SetupInfo.h\""
  "app/QuillsnapApp.cpp" "#include \"ui/frame/MainFrame.h\""
  "address/AddressBookImport.cpp" "#include \"vcard/VCardReader.h\""
  "mapi/src/MapiExports.cpp" "#include \"vcard/VCardReader.h\""
  "mapi/src/SendmailRoute.cpp" "#include \"Outbox.h\""
  "mail/MapiMail.h" "#include \"MAPI.h\""
  "photo/PhotoItem.h" "#include \"IK5.h\""
  "ik5/src/file/JpegDecoder.cpp" "#include \"file/Decoders.h\"")
file(REMOVE_RECURSE ${scratch})
message(STATUS "The layering check catches every bad include")
