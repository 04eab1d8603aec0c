# The floors of the source tree, checked at every include (run by CTest as tst_floors):
#   core never includes the windows;
#   gui/common and gui/report (floor 1) include no window family and not the shell;
#   a window family (floor 2) includes no other family and not the shell;
#   an include names its side: "core/…", "gui/…" or, in src/app, "app/…".
# cmake -DSRC=<the src folder, absolute> -P floors.cmake

set(problems "")
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
foreach(file IN LISTS files)
  file(STRINGS "${SRC}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  string(REGEX MATCH "^[a-z]+/[a-z]+" where "${file}")
  string(REGEX MATCH "^[a-z]+" side "${file}")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target "${line}")
    if(NOT target MATCHES "^(core|gui|app)/")
      list(APPEND problems "${file}: \"${target}\" does not say its side")
    elseif(side STREQUAL "core" AND target MATCHES "^(gui|app)/")
      list(APPEND problems "${file}: the core includes \"${target}\"")
    elseif(where MATCHES "^gui/(common|report)$" AND NOT target MATCHES "^(core|gui/common|gui/report)/")
      list(APPEND problems "${file}: floor 1 includes \"${target}\"")
    elseif(where MATCHES "^gui/" AND NOT where MATCHES "^gui/(common|report|shell)$"
           AND target MATCHES "^gui/" AND NOT target MATCHES "^gui/(common|report)/"
           AND NOT target MATCHES "^${where}/")
      list(APPEND problems "${file}: the window family ${where} includes \"${target}\"")
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "Includes that break the floors:\n${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files, every include on its floor")
