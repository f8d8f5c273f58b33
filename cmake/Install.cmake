# Installation and packaging. Each rule names the target it installs, so a
# build without the Qt program (or without the driver) still installs the rest.

# On Windows the program is one statically linked executable that stands alone.
if(WIN32)
  set(reactance_bindir .)
else()
  set(reactance_bindir ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET reactance)
  install(TARGETS reactance RUNTIME DESTINATION ${reactance_bindir} COMPONENT program
          BUNDLE DESTINATION . COMPONENT program)
  if(UNIX AND NOT APPLE AND REACTANCE_DESKTOP_FILE)
    install(FILES ${REACTANCE_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${REACTANCE_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES ${REACTANCE_ICON_DIR}/reactance.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size IN LISTS REACTANCE_ICON_SIZES)
      install(FILES ${REACTANCE_ICON_DIR}/reactance-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              RENAME reactance.png)
    endforeach()
  endif()
endif()
if(TARGET reactance-cli)
  install(TARGETS reactance-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# On Linux: a manual page for each program, and the copyright and changelog
# files the Debian package carries, compressed as Debian's policy asks.
if(UNIX AND NOT APPLE AND (TARGET reactance OR TARGET reactance-cli))
  find_program(REACTANCE_GZIP gzip REQUIRED)
  string(TOLOWER "${REACTANCE_SITE_NAME}" REACTANCE_SITE_NAME_LOWER)
  set(doc_out ${CMAKE_BINARY_DIR}/doc)
  configure_file(res/debian/copyright.in ${doc_out}/copyright @ONLY)
  # The release date as the changelog writes it: "Tue, 15 Dec 2026".
  if(NOT REACTANCE_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "REACTANCE_RELEASE_DATE is not YYYY-MM-DD: ${REACTANCE_RELEASE_DATE}")
  endif()
  set(release_year ${CMAKE_MATCH_1})
  set(release_month ${CMAKE_MATCH_2})
  set(release_day ${CMAKE_MATCH_3})
  string(REGEX REPLACE "^0" "" release_month "${release_month}")
  string(REGEX REPLACE "^0" "" release_day_number "${release_day}")
  # The day of the week (0 for Sunday) by Sakamoto's method.
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR month_index "${release_month} - 1")
  list(GET month_offsets ${month_index} month_offset)
  set(y ${release_year})
  if(release_month LESS 3)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${month_offset} + ${release_day_number}) % 7")
  set(weekday_names Sun Mon Tue Wed Thu Fri Sat)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekday_names ${weekday} weekday_name)
  list(GET month_names ${month_index} month_name)
  set(REACTANCE_RELEASE_DATE_RFC2822 "${weekday_name}, ${release_day} ${month_name} ${release_year}")
  configure_file(res/debian/changelog.in ${doc_out}/changelog @ONLY)
  set(compressed ${doc_out}/changelog.gz)
  foreach(program IN ITEMS reactance reactance-cli)
    if(TARGET ${program})
      configure_file(res/man/${program}.1.in ${doc_out}/${program}.1 @ONLY)
      list(APPEND compressed ${doc_out}/${program}.1.gz)
      install(FILES ${doc_out}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()
  foreach(file IN LISTS compressed)
    string(REGEX REPLACE "\\.gz$" "" source ${file})
    # -n: no name or time stamp inside, so the package is the same on every build.
    add_custom_command(OUTPUT ${file} COMMAND ${REACTANCE_GZIP} -9nkf ${source} DEPENDS ${source} VERBATIM)
  endforeach()
  add_custom_target(reactance_docs ALL DEPENDS ${compressed})
  install(FILES ${doc_out}/copyright ${doc_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# A Debian package (cpack -G DEB in the build folder); on Windows a zip that
# holds the program alone (reactance-<version>-win32.zip or -win64.zip) and,
# from the 64-bit build, an installer (cmake/WindowsPackages.cmake); with
# Emscripten a zip of the web page's folder, reactance-<version>-web.zip, for
# any static host.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};program;/")
  include(cmake/WindowsPackages.cmake)
elseif(EMSCRIPTEN)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};web;/")
  set(CPACK_PACKAGE_FILE_NAME "reactance-${PROJECT_VERSION}-web")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGE_NAME reactance)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${REACTANCE_SITE_NAME}")
set(CPACK_PACKAGE_CONTACT "Reactance maintainers <reactance@${REACTANCE_SITE_NAME}>")
# The summary does not repeat the package's name, and no line of the long
# description is longer than Debian's 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for the reactance of capacitors and inductors")
set(CPACK_PACKAGE_DESCRIPTION
    "A small desktop calculator for alternating-current circuits: the\n\
reactance of a capacitor or an inductor from its capacitance or\n\
inductance and the frequency, and back. The user interface is in\n\
Russian. Comes with reactance-cli, a headless driver for shells and\n\
scripts.")
if(NOT WIN32 AND NOT EMSCRIPTEN)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://${REACTANCE_SITE_NAME}/")
# The shared libraries the programs link (Qt, the C++ runtime) are found by
# dpkg-shlibdeps; Tahoma from Wine is only the nicer font for the windows.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
# Qt's own texts (the fields' edit menus, the boxes' buttons) in the user's language.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
include(CPack)
