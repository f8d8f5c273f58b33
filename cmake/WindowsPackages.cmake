# The Windows installer: CPack's NSIS generator (Debian's nsis) makes
# reactance-<version>-setup.exe from the 64-bit build. It installs per machine
# for an administrator and per user otherwise, adds a Start-menu shortcut with
# the program's icon and an entry in Programs and Features whose version and
# publisher are the version block's, and its uninstaller removes every file,
# shortcut and registry key it made. Included by cmake/Install.cmake.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  return()
endif()
find_program(REACTANCE_MAKENSIS makensis)
if(NOT REACTANCE_MAKENSIS)
  message(STATUS "makensis not found (package nsis): no Windows installer")
  return()
endif()
list(APPEND CPACK_GENERATOR NSIS)
# The 64-bit stub, Unicode texts, and a script written in UTF-8. CPack hands
# makensis its extra arguments as one word, so a wrapper adds them.
set(nsis_wrapper ${CMAKE_BINARY_DIR}/makensis-amd64)
file(WRITE ${nsis_wrapper}
     "#!/bin/sh\nexec '${REACTANCE_MAKENSIS}' -INPUTCHARSET UTF8 '-XTarget amd64-unicode' \"$@\"\n")
file(CHMOD ${nsis_wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_NSIS_EXECUTABLE ${nsis_wrapper})
# The installer's name differs from the zip's.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsPackageNames.cmake)

set(CPACK_PACKAGE_INSTALL_DIRECTORY Reactance)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Reactance)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "Reactance")
set(CPACK_NSIS_DISPLAY_NAME "Reactance ${PROJECT_VERSION}")
# The program stands beside the uninstaller, not in a bin folder.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
# The Start-menu shortcut, named by the application title.
set(CPACK_PACKAGE_EXECUTABLES reactance "Расчет реактивного сопротивления")
set(CPACK_NSIS_INSTALLED_ICON_NAME reactance.exe)
set(CPACK_NSIS_MUI_ICON ${REACTANCE_ICO_FILE})
set(CPACK_NSIS_MUI_UNIICON ${REACTANCE_ICO_FILE})
set(CPACK_NSIS_URL_INFO_ABOUT "http://${REACTANCE_SITE_NAME}/")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# An administrator is asked to elevate and installs for every user; anyone
# else installs for themselves.
set(CPACK_NSIS_DEFINES "RequestExecutionLevel highest")
