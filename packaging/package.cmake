# The Debian package: `cpack -G DEB` in the build folder (scripts/package) packs what
# `cmake --install` puts in place, under /usr, with the binaries stripped.
if(WIN32)
  return()
endif()

set(LUMORA_PACKAGE_MAINTAINER "Lumora developers <lumora@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

# The copyright file and the changelog, where Debian's tools look for them.
find_program(GZIP_PROGRAM gzip)
set(package_doc ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(
  OUTPUT ${package_doc}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_doc}
  COMMAND sh -c "\"$1\" -9nc \"$2\" > \"$3\"" sh ${GZIP_PROGRAM}
          ${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${package_doc}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(lumora_package_changelog ALL DEPENDS ${package_doc}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${package_doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VENDOR "The Lumora developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep webcam settings as profiles and put them back")
# Lines of at most 80 characters; CPack indents them and turns an empty line into " .".
set(CPACK_PACKAGE_DESCRIPTION [[
Lumora reads every control a webcam's driver offers (brightness, contrast,
white balance, exposure, focus, gain, pan, tilt, zoom, power-line frequency,
low-light compensation and more), lets you change values and switch controls
between automatic and manual, and keeps named profiles per camera that you
apply again whenever another program has overwritten them.

This package holds the desktop tool lumora (profiles applied from the window,
at start, by hotkey, from a button panel or a script; monitoring and force
modes; the tray), the web edition lumoraweb (the controls from any browser,
URL commands, a systemd user service), lumora-probe (what every camera
reports, still images) and lumora-deck (for button panels).]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LUMORA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
