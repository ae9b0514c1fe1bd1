# What every Windows program carries: its icon, a version resource and an application manifest
# (common controls 6, per-monitor DPI awareness, long paths, no elevation).
#   lumora_windows_manners(target product version description)
enable_language(RC)
set(LUMORA_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/share/icons/lumora.ico)

function(lumora_windows_manners target product version description)
  set(LUMORA_RC_TARGET ${target})
  set(LUMORA_RC_FILE ${target}.exe)
  set(LUMORA_RC_PRODUCT ${product})
  set(LUMORA_RC_VERSION ${version})
  string(REPLACE "." "," LUMORA_RC_VERSION_COMMAS "${version},0")
  set(LUMORA_RC_DESCRIPTION ${description})
  set(LUMORA_RC_ICON ${LUMORA_WINDOWS_ICON})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}-manners)
  set(LUMORA_RC_MANIFEST ${folder}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in
                 ${LUMORA_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${folder}/${target}.rc
                 @ONLY)
  set_source_files_properties(${folder}/${target}.rc PROPERTIES
                              OBJECT_DEPENDS "${LUMORA_WINDOWS_ICON};${LUMORA_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${folder}/${target}.rc)
endfunction()
