# Embedded assets and the browser-hosted mode. Included from native/shell/CMakeLists.txt.

# Every file under pages/ plus the font, compiled into kova_assets. The glob is re-checked on
# each build, so adding or removing a page file re-runs the generator too.
file(GLOB_RECURSE KOVA_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/pages/*)
set(KOVA_FONT_DIR ${CMAKE_SOURCE_DIR}/node_modules/@fontsource/yomogi)
file(GLOB KOVA_FONT_FILES CONFIGURE_DEPENDS ${KOVA_FONT_DIR}/files/*.woff2)
if(NOT KOVA_FONT_FILES)
  message(FATAL_ERROR "${KOVA_FONT_DIR} is missing: run scripts/setup.sh (npm ci) before building kova")
endif()
find_program(NODE_EXECUTABLE node)
if(NOT NODE_EXECUTABLE)
  message(FATAL_ERROR "node not found: the embedded assets cannot be generated (scripts/setup.sh installs it)")
endif()
set(KOVA_ASSETS_OUT ${CMAKE_CURRENT_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${KOVA_ASSETS_OUT}/kova_assets_data.cc ${KOVA_ASSETS_OUT}/fonts/yomogi.css
         ${KOVA_ASSETS_OUT}/fonts/yomogi-cjk.css
  COMMAND ${NODE_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/embed-assets.mjs
          ${CMAKE_SOURCE_DIR}/pages ${KOVA_FONT_DIR} ${KOVA_ASSETS_OUT}
  DEPENDS ${KOVA_PAGE_FILES} ${KOVA_FONT_FILES} ${KOVA_FONT_DIR}/400.css ${KOVA_FONT_DIR}/LICENSE
          ${CMAKE_SOURCE_DIR}/scripts/embed-assets.mjs
  COMMENT "Embedding pages and font"
  VERBATIM)
# The https origin added to the pages' connect-src (the maker's web site); empty for none.
set(KOVA_SITE_ORIGIN "" CACHE STRING "https origin appended to the pages' connect-src")
add_library(kova_assets STATIC assets.cc ${KOVA_ASSETS_OUT}/kova_assets_data.cc)
target_compile_definitions(kova_assets PRIVATE KOVA_SITE_ORIGIN="${KOVA_SITE_ORIGIN}")

add_executable(kova_assets_tests assets_test.cc)
target_link_libraries(kova_assets_tests PRIVATE kova_assets GTest::gtest_main)
target_compile_definitions(kova_assets_tests PRIVATE KOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(kova_assets_tests DISCOVERY_MODE PRE_TEST)

# Who may connect to the browser-hosted mode: pure rules, no server.
add_library(kova_serve_auth STATIC serve_auth.cc)
add_executable(kova_serve_auth_tests serve_auth_test.cc)
target_link_libraries(kova_serve_auth_tests PRIVATE kova_serve_auth GTest::gtest_main)
gtest_discover_tests(kova_serve_auth_tests DISCOVERY_MODE PRE_TEST)

# The browser-hosted mode itself (libsoup 3 server, GLib main loop).
pkg_check_modules(SERVE REQUIRED IMPORTED_TARGET libsoup-3.0 glib-2.0)
add_library(kova_serve STATIC serve.cc serve_windows.cc quit_sequence.cc)
target_link_libraries(kova_serve PUBLIC kova_app_core kova_assets kova_serve_auth kova_base_glib
                                        kova_notes_watch PkgConfig::SERVE)
add_executable(kova_serve_options_tests serve_options_test.cc)
target_link_libraries(kova_serve_options_tests PRIVATE kova_serve GTest::gtest_main)
gtest_discover_tests(kova_serve_options_tests DISCOVERY_MODE PRE_TEST)
add_executable(kova_serve_tests serve_test.cc)
target_link_libraries(kova_serve_tests PRIVATE kova_serve GTest::gtest_main)
gtest_discover_tests(kova_serve_tests DISCOVERY_MODE PRE_TEST)
