# Qt for the Windows cross-build: the static Qt that scripts/qt-windows builds into its cache
# folder (outside the clone). Without it only the programs without a window are built. Debian's
# own moc, rcc and uic serve as the host tools.
set(LUMORA_QT_WINDOWS "" CACHE PATH "Qt for Windows (default: what scripts/qt-windows built)")
if(NOT LUMORA_QT_WINDOWS)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/qt-windows --find
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE missing)
  if(missing)
    message(STATUS "Qt for Windows is not built (scripts/qt-windows builds it): lumora.exe and "
                   "the web edition's window are left out")
    set(LUMORA_BUILD_GUI OFF)
    return()
  endif()
  set(qt ${found})
else()
  set(qt ${LUMORA_QT_WINDOWS})
endif()
message(STATUS "Qt for Windows: ${qt}")
# A new recipe is a new folder: what an earlier configure found of another Qt is forgotten.
get_cmake_property(cached CACHE_VARIABLES)
foreach(variable ${cached})
  if(variable MATCHES "^(Qt6|WrapZLIB|WrapPNG|WrapJpeg|WrapFreetype|WrapHarfbuzz|WrapPCRE2).*_DIR$")
    if(NOT "${${variable}}" MATCHES "^${qt}/")
      unset(${variable} CACHE)
    endif()
  endif()
endforeach()
list(PREPEND CMAKE_PREFIX_PATH ${qt}/lib/cmake)
list(PREPEND CMAKE_FIND_ROOT_PATH ${qt})
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
