# The editor's boundaries, checked over src/ (cmake -DSOURCE_DIR=... -P):
# - nothing outside src/editor/ names a QScintilla type or includes one,
#   sends Scintilla's messages or names SendScintilla: the text area's
#   bytes, map, breaks and history follow every change only while every
#   change goes through the area;
# - the windows come in by two doors: outside src/editor/ only
#   editor/textarea.h (the area) and editor/text_rewrite.h (a rewrite's new
#   text) are included, and those two include no other header of the
#   editor's and nothing of QScintilla;
# - includes point down: the platform layer, the text core and the shell
#   never include the editor, and the editor includes no shell or window;
# - src/editor/core/ needs no window: it includes core folders, text/ and
#   base/ only;
# - the swap reaches the view only through what the view offers it: the
#   swap's files never include the view's header.
# Any breach fails the test, naming the file and the line.

get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
set(failures "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
if(NOT sources)
  message(FATAL_ERROR "No sources found under ${SOURCE_DIR}")
endif()
foreach(file IN LISTS sources)
  set(path "${SOURCE_DIR}/${file}")
  if(NOT file MATCHES "^editor/")
    file(STRINGS "${path}" hits REGEX "SCI_|SendScintilla|Qsci[A-Z]|<Qsci")
    foreach(hit IN LISTS hits)
      string(APPEND failures "${file}: Scintilla reached past the text area: ${hit}\n")
    endforeach()
  endif()
  set(doors "^editor/(textarea|text_rewrite)\\.h$")
  if(file MATCHES "${doors}")
    file(STRINGS "${path}" hits REGEX "^#include [\"<](editor/|Qsci)")
    foreach(hit IN LISTS hits)
      string(APPEND failures "${file}: a door of the editor opens onto its inside: ${hit}\n")
    endforeach()
  endif()
  file(STRINGS "${path}" includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" included "${line}")
    if(file MATCHES "^(platform|text|base|app)/" AND included MATCHES "^editor/")
      string(APPEND failures "${file}: includes the editor from below it: ${line}\n")
    elseif(NOT file MATCHES "^editor/" AND included MATCHES "^editor/" AND NOT included MATCHES "${doors}")
      string(APPEND failures "${file}: reaches inside the editor past its doors: ${line}\n")
    elseif(file MATCHES "^editor/" AND included MATCHES "^(app|mainwindow|viewer|log|prefs|about)/|^register_windows\\.h$")
      string(APPEND failures "${file}: the editor includes a layer above it: ${line}\n")
    endif()
    if(file MATCHES "^editor/core/" AND NOT included MATCHES "^([a-z_]+/)*core/|^text/|^base/")
      string(APPEND failures "${file}: editor/core/ includes what needs a window: ${line}\n")
    endif()
    if(file MATCHES "^editor/textarea_(swap|appends|documents|making)[._]" AND included STREQUAL "editor/textarea_view.h")
      string(APPEND failures "${file}: the swap reaches into the view: ${line}\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "The editor's boundaries are crossed:\n${failures}")
endif()
