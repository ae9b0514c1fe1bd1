# Dependencies of the Windows cross-build. Boost and nlohmann-json are header-only and come from
# the host's /usr/include; that folder cannot go on the include path (glibc's headers would
# shadow mingw's), so a folder of links holds just those two. GoogleTest is built from Debian's
# sources with the same tool chain.
set(LUMORA_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${LUMORA_HOST_HEADERS})
foreach(dir boost nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${LUMORA_HOST_HEADERS}/${dir} SYMBOLIC)
endforeach()

add_library(lumora_host_headers INTERFACE)
target_include_directories(lumora_host_headers SYSTEM INTERFACE ${LUMORA_HOST_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS lumora_host_headers)
add_library(Boost::headers ALIAS lumora_host_headers)

# Boost 1.74's Asio uses std::exchange without including <utility> itself.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-include$<SEMICOLON>utility>)
# Windows 10 APIs; UTF-16 ("W") versions of every Win32 call.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX
                        WIN32_LEAN_AND_MEAN)

if(LUMORA_BUILD_TESTS)
  set(LUMORA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # GoogleTest's own code is built without our warnings-as-errors. It defines the GTest:: names.
  get_directory_property(lumora_compile_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${LUMORA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${lumora_compile_options}")
endif()
