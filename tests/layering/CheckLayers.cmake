cmake_minimum_required(VERSION 3.25)
# Fails when a source file includes something its layer may not use.
#  - The program's folders and the platform's core and framework never include Qt.
#  - No platform layer includes a layer above it (program -> framework -> gui -> core).
#  - The program's headers are included by folder ("settings/SetupInfo.h"), and a program
#    folder includes only the folders its row of the table below allows: nothing upward,
#    nothing sideways that the table does not name. app/ is included by nobody.
#  - The libraries beneath the program are in the table too: the vCard reader (vcard/, by
#    folder: "vcard/VCardReader.h"), and the interface headers of the imaging library
#    (ik5/include) and of the mail provider (mapi/include), by name. A header of their own
#    sources (ik5/src, mapi/src) is included by nobody else.
# SOURCE_DIR is the tree to check (a scratch copy in the self-test).
set(root ${SOURCE_DIR})
set(errors "")

# Program folders, lowest first, each with the program folders it may include.
# Windows live under ui/, one subfolder per family; models never include ui/.
set(program_folders
    res settings mail address photo doc table
    ui/common ui/adding ui/preview ui/setup ui/addressbook ui/compose ui/thumbnail ui/frame
    app)
# Besides program folders a row may name vcard, ik5 and mapi.
set(allow_res "")
set(allow_settings "")
set(allow_mail "mapi")
set(allow_address "settings;mail;vcard")
set(allow_photo "settings;ik5")
set(allow_doc "res;settings;mail;address;photo")
set(allow_table "")
set(allow_ui/common "res;settings;photo;ik5")
set(allow_ui/adding "res;settings;photo;doc;ui/common")
set(allow_ui/preview "res;settings;photo;doc;ui/common;ik5")
set(allow_ui/setup "res;settings;ui/common")
set(allow_ui/addressbook "res;settings;mail;address;doc;table;ui/common")
set(allow_ui/compose "res;settings;mail;address;photo;doc;ui/common;ui/addressbook")
set(allow_ui/thumbnail "res;settings;photo;doc;ui/common;ui/adding;ui/preview")
set(allow_ui/frame "res;settings;photo;doc;ui/common;ui/adding;ui/compose;ui/thumbnail;ui/setup")
set(allow_app "res;settings;mail;address;photo;doc;table;ui/common;ui/adding;ui/preview;ui/setup;ui/addressbook;ui/compose;ui/thumbnail;ui/frame")

# The libraries beneath the program, each with what it may include besides the platform's core
# (the imaging library may draw through the gui layer too).
set(library_folders vcard ik5 mapi)
set(allow_vcard "")
set(allow_ik5 "")
set(allow_mapi "vcard")

# The folder of a program path ("ui/frame/MainFrame.h" -> "ui/frame"), or "" when the path
# names no program folder.
function(folder_of path folders out)
  set(found "")
  foreach(folder ${${folders}})
    string(LENGTH "${folder}/" n)
    string(SUBSTRING "${path}" 0 ${n} head)
    if(head STREQUAL "${folder}/")
      set(found ${folder})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(check_folder folder regex what)
  file(GLOB_RECURSE files ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${lines})
      if(line MATCHES "${regex}")
        file(RELATIVE_PATH rel ${root} ${f})
        set(errors "${errors}\n  ${rel}: ${what}: ${line}" PARENT_SCOPE)
      endif()
    endforeach()
  endforeach()
endfunction()

set(qt "[<\"]Q[A-Za-z]+(/|>|\")|[<\"]Qt[A-Za-z]+/")
foreach(folder ${program_folders} platform/framework platform/core)
  check_folder(${folder} "${qt}" "includes Qt")
endforeach()

# Headers of the upper platform layers, by name, that a lower layer must not include.
file(GLOB framework_headers RELATIVE ${root}/platform/framework/include ${root}/platform/framework/include/*.h)
file(GLOB gui_headers RELATIVE ${root}/platform/gui/include ${root}/platform/gui/include/*.h)
foreach(h ${framework_headers})
  string(REPLACE "." "\\." h ${h})
  check_folder(platform/gui "[<\"]${h}[>\"]" "gui includes the framework")
  check_folder(platform/core "[<\"]${h}[>\"]" "core includes the framework")
endforeach()
foreach(h ${gui_headers})
  string(REPLACE "." "\\." h ${h})
  check_folder(platform/core "[<\"]${h}[>\"]" "core includes the gui layer")
endforeach()

# Every program header, by its bare name: including one without its folder is an error.
set(program_headers "")
foreach(folder ${program_folders})
  file(GLOB hs RELATIVE ${root}/${folder} ${root}/${folder}/*.h)
  list(APPEND program_headers ${hs})
endforeach()

# The libraries' interface headers, by name, and the headers of their own sources as their
# sources include them.
file(GLOB interface_ik5 RELATIVE ${root}/ik5/include ${root}/ik5/include/*.h)
file(GLOB interface_mapi RELATIVE ${root}/mapi/include ${root}/mapi/include/*.h)
file(GLOB_RECURSE private_ik5 RELATIVE ${root}/ik5/src ${root}/ik5/src/*.h)
file(GLOB private_mapi RELATIVE ${root}/mapi/src ${root}/mapi/src/*.h)

# The platform's upper layers are not for the libraries beneath the program.
foreach(h ${framework_headers} ${gui_headers})
  string(REPLACE "." "\\." h ${h})
  check_folder(vcard "[<\"]${h}[>\"]" "vcard uses the platform's core only")
  check_folder(mapi "[<\"]${h}[>\"]" "mapi uses the platform's core only")
endforeach()
foreach(h ${framework_headers})
  string(REPLACE "." "\\." h ${h})
  check_folder(ik5 "[<\"]${h}[>\"]" "ik5 includes the framework")
endforeach()

# The program's folders and the libraries beneath them against the table; the platform
# includes no program folder and no library beneath the program at all.
set(included_by_folder ${program_folders} vcard)
set(checked ${program_folders} ${library_folders} platform/core platform/gui platform/framework)
foreach(folder ${checked})
  file(GLOB_RECURSE files ${root}/${folder}/*.h ${root}/${folder}/*.cpp)
  set(allowed "${allow_${folder}}")
  foreach(f ${files})
    file(RELATIVE_PATH rel ${root} ${f})
    folder_of("${rel}" checked own)
    if(NOT own STREQUAL folder)
      continue() # a file of a deeper folder is checked with that folder
    endif()
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
      folder_of("${target}" included_by_folder to)
      if(to STREQUAL "")
        if(target IN_LIST program_headers AND NOT target MATCHES "/")
          set(errors "${errors}\n  ${rel}: program header without its folder: ${line}")
        endif()
        foreach(library ik5 mapi)
          if(folder STREQUAL library)
            continue()
          elseif(target IN_LIST private_${library})
            set(errors "${errors}\n  ${rel}: a header of ${library}'s own sources: ${line}")
          elseif(target IN_LIST interface_${library} AND NOT library IN_LIST allowed)
            set(errors "${errors}\n  ${rel}: ${folder} may not include ${library}: ${line}")
          endif()
        endforeach()
      elseif(NOT to STREQUAL folder AND NOT to IN_LIST allowed)
        set(errors "${errors}\n  ${rel}: ${folder} may not include ${to}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Layering broken:${errors}")
endif()
message(STATUS "Layering holds")
