# Fails when a source file includes a header of a layer it may not know, or when a file of the
# Qt-free core includes a Qt header.
#   cmake -DROOT=<src> [-DQT_FILES=web/main.cpp;...] -P check_layers.cmake
# QT_FILES lists the files of otherwise Qt-free directories that belong to a Qt program.
# A folder with a table of its own (desktop/rows) is a layer; a file belongs to the deepest such
# folder above it, and so does an include (camera/dshow/x.h belongs to camera).
cmake_minimum_required(VERSION 3.22)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# What each layer may include besides itself.
set(allowed_model "")
set(allowed_platform "model")
set(allowed_camera "model;platform")
set(allowed_profiles "model;platform;camera")
set(allowed_platform/qt "model;platform")

# The desktop tool: leaf widgets and the program's services at the bottom, the window's frame
# on them, then the rows, the profiles, and on top the background and the preview, which never
# reach into each other; the form at the root wires them all.
set(desktop_core "model;platform;camera;profiles;platform/qt")
set(allowed_desktop/widgets "${desktop_core}")
set(allowed_desktop/program "${desktop_core}")
set(allowed_desktop/window "${desktop_core};desktop/widgets;desktop/program")
set(allowed_desktop/rows "${allowed_desktop/window};desktop/window")
set(allowed_desktop/profiles "${allowed_desktop/rows};desktop/rows")
set(allowed_desktop/background "${allowed_desktop/profiles};desktop/profiles")
set(allowed_desktop/preview "${allowed_desktop/window};desktop/window")
set(allowed_desktop "${allowed_desktop/background};desktop/background;desktop/preview")

# The web edition: the HTTP server knows nothing of the page or the API; the guard stands on the
# server's types, the page and the API on the server's text helpers; the program wires them.
set(web_core "model;platform;camera;profiles")
set(allowed_web/http "${web_core}")
set(allowed_web/guard "${web_core};web/http")
set(allowed_web/page "${web_core};web/http")
set(allowed_web/app "${web_core};web/http;web/guard;web/page")
set(allowed_web/window "${allowed_web/app};web/app;platform/qt")
set(allowed_web "${allowed_web/window};web/window")

set(qt_layers "platform/qt;desktop;web/window")

# The layer `path` belongs to: its deepest folder with a table, else its first folder.
function(layer_of path out)
  get_filename_component(dir "${path}" DIRECTORY)
  while(dir)
    if(DEFINED allowed_${dir})
      set(${out} "${dir}" PARENT_SCOPE)
      return()
    endif()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
  string(REGEX MATCH "^[^/]+" first "${path}")
  set(${out} "${first}" PARENT_SCOPE)
endfunction()

get_filename_component(ROOT "${ROOT}" ABSOLUTE)
file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/*.h" "${ROOT}/*.cpp")
list(SORT files)
set(faults "")
foreach(file IN LISTS files)
  layer_of("${file}" layer)
  if(NOT DEFINED allowed_${layer})
    continue()  # not a layer (a program's own folder)
  endif()
  string(REGEX MATCH "^[^/]+" family "${layer}")
  set(uses_qt FALSE)
  if(layer IN_LIST qt_layers OR family IN_LIST qt_layers OR file IN_LIST QT_FILES)
    set(uses_qt TRUE)
  endif()
  file(STRINGS "${ROOT}/${file}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([a-z_]+/[^\"]*)\"")
      layer_of("${CMAKE_MATCH_1}" target)
      if(NOT target STREQUAL layer AND NOT target IN_LIST allowed_${layer})
        list(APPEND faults "${file}: the ${layer} layer may not include ${target}/: ${line}")
      elseif(target STREQUAL "platform/qt" AND NOT uses_qt)
        list(APPEND faults "${file}: a Qt-free file includes platform/qt/: ${line}")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*|Qt[A-Za-z]+/[A-Za-z]*)>" AND NOT uses_qt)
      list(APPEND faults "${file}: a Qt-free file includes a Qt header: ${line}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Layering faults:\n${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files keep to their layers")
