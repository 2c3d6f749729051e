# Fails when a source file includes something its layer may not use:
# the program's folders never include Qt, and no layer includes a layer above it
# (program -> framework -> gui -> core).
set(root ${SOURCE_DIR})
set(errors "")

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
foreach(folder app photo mail address ui table res platform/framework)
  check_folder(${folder} "${qt}" "includes Qt")
endforeach()
check_folder(platform/core "${qt}" "includes Qt")

# Headers of the upper layers, by name, that a lower layer must not include.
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

if(errors)
  message(FATAL_ERROR "Layering broken:${errors}")
endif()
message(STATUS "Layering holds")
