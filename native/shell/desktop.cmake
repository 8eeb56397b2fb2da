# The desktop app: the `kova` executable (desktop shell + the browser-hosted mode), its
# install rules, and the tests of the desktop shell's toolkit-free parts. Included from the
# top-level CMakeLists.txt after native/shell, so every library it links exists.
set(KOVA_SHELL_DIR ${CMAKE_SOURCE_DIR}/native/shell)

# Toolkit-free pieces of the desktop shell: the settle throttle.
add_library(kova_desktop_core STATIC
  ${KOVA_SHELL_DIR}/desktop_settle.cc)
target_link_libraries(kova_desktop_core PUBLIC kova_app_core)

add_executable(kova_desktop_tests
  ${KOVA_SHELL_DIR}/desktop_settle_test.cc)
target_link_libraries(kova_desktop_tests PRIVATE kova_desktop_core GTest::gtest_main)
gtest_discover_tests(kova_desktop_tests DISCOVERY_MODE PRE_TEST)

add_executable(kova
  ${KOVA_SHELL_DIR}/main.cc
  ${KOVA_SHELL_DIR}/desktop.cc
  ${KOVA_SHELL_DIR}/desktop_webkit.cc)
target_link_libraries(kova PRIVATE kova_desktop_core kova_serve kova_assets kova_base_glib
  kova_desktop_placement kova_desktop_guards kova_guard_commands kova_reminder_commands kova_cli
  PkgConfig::GUI
  PkgConfig::TRAY)

# The 128 px icon, compiled in for windows and the tray when KOVA is not installed.
set(KOVA_ICON_PNG ${CMAKE_SOURCE_DIR}/data/icons/128x128.png)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KOVA_ICON_PNG})
file(READ ${KOVA_ICON_PNG} KOVA_ICON_HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," KOVA_ICON_BYTES "${KOVA_ICON_HEX}")
file(WRITE ${CMAKE_BINARY_DIR}/generated/kova_icon.inc.tmp "${KOVA_ICON_BYTES}\n")
configure_file(${CMAKE_BINARY_DIR}/generated/kova_icon.inc.tmp
  ${CMAKE_BINARY_DIR}/generated/kova_icon.inc COPYONLY)
target_include_directories(kova PRIVATE ${CMAKE_BINARY_DIR}/generated)
set_target_properties(kova PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

include(GNUInstallDirs)
# kova-ocr stays beside kova, where kova looks for it.
install(TARGETS kova kova-ocr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/kova.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(KOVA_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/kova.svg
  DESTINATION ${KOVA_ICON_DIR}/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/32x32.png
  DESTINATION ${KOVA_ICON_DIR}/32x32/apps RENAME kova.png)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/128x128.png
  DESTINATION ${KOVA_ICON_DIR}/128x128/apps RENAME kova.png)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/128x128@2x.png
  DESTINATION ${KOVA_ICON_DIR}/256x256/apps RENAME kova.png)

# The AppStream metainfo. Software centres fetch screenshots over https, so the metainfo names
# them under this address; the pictures themselves are data/screenshots/.
set(KOVA_SCREENSHOT_BASE_URL "https://kova.example/screenshots" CACHE STRING
    "Where the pictures of data/screenshots/ are published (https), for the AppStream metainfo")
set(KOVA_METAINFO_IN ${CMAKE_SOURCE_DIR}/data/org.kova.Kova.metainfo.xml.in)
configure_file(${KOVA_METAINFO_IN} ${CMAKE_BINARY_DIR}/data/org.kova.Kova.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/org.kova.Kova.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, written by the build from the texts of `kova --help` (cli.cc) and dated
# with the newest release of the metainfo, so the same sources give the same page.
file(READ ${KOVA_METAINFO_IN} KOVA_METAINFO)
string(REGEX MATCH "<release version=\"[^\"]*\" date=\"([0-9-]+)\"" KOVA_RELEASE_MATCH
  "${KOVA_METAINFO}")
set(KOVA_RELEASE_DATE "${CMAKE_MATCH_1}")
if(NOT KOVA_RELEASE_DATE)
  message(FATAL_ERROR "no <release version=... date=...> in ${KOVA_METAINFO_IN}")
endif()
find_program(GZIP_PROGRAM gzip REQUIRED)
add_executable(kova_man_page ${KOVA_SHELL_DIR}/man_page_main.cc)
target_link_libraries(kova_man_page PRIVATE kova_cli)
set(KOVA_MAN_PAGE ${CMAKE_BINARY_DIR}/data/kova.1)
add_custom_command(OUTPUT ${KOVA_MAN_PAGE}.gz
  COMMAND kova_man_page ${PROJECT_VERSION} ${KOVA_RELEASE_DATE} > ${KOVA_MAN_PAGE}
  # -n: no name or time stamp in the archive, as Debian wants
  COMMAND ${GZIP_PROGRAM} -9nf ${KOVA_MAN_PAGE}
  DEPENDS kova_man_page ${KOVA_METAINFO_IN}
  COMMENT "Writing the manual page kova.1"
  VERBATIM)
add_custom_target(kova_man ALL DEPENDS ${KOVA_MAN_PAGE}.gz)
install(FILES ${KOVA_MAN_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# `kova --serve` refers to the README for its options.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
