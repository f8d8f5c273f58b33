# Windows: the executable carries the icon MAINICON, the version block and the
# manifest, and runs in the GUI subsystem.
if(WIN32 AND TARGET reactance AND REACTANCE_RC_FILE)
  target_sources(reactance PRIVATE ${REACTANCE_RC_FILE})
  set_source_files_properties(${REACTANCE_RC_FILE} TARGET_DIRECTORY reactance PROPERTIES
                              OBJECT_DEPENDS "${REACTANCE_ICO_FILE};${REACTANCE_MANIFEST_FILE}")
  set_target_properties(reactance PROPERTIES WIN32_EXECUTABLE ON)
  if(MSVC)
    # The manifest comes from the resource script; a second one from the
    # linker would clash with it.
    target_link_options(reactance PRIVATE /MANIFEST:NO)
  elseif(MINGW)
    # Minimum operating-system and subsystem versions in the header: 6.0,
    # Windows Vista, the oldest system that has every function the program
    # imports (scripts/checks/windows_resources.sh holds each to it).
    target_link_options(reactance PRIVATE -Wl,--major-os-version,6,--minor-os-version,0
                        -Wl,--major-subsystem-version,6,--minor-subsystem-version,0)
  endif()
endif()
