# The windows' tests on Qt's offscreen platform, and the end-to-end test of the real program.
if(TARGET zelt_ui)
  find_package(Qt6 REQUIRED COMPONENTS Test)

  # The list's item model with Qt Core alone: no widget, no platform.
  zelt_add_gtest(test_ui_row_model ${CMAKE_CURRENT_LIST_DIR}/test_ui_row_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ui_row_match.cpp ${CMAKE_CURRENT_LIST_DIR}/test_ui_row_store.cpp)
  target_link_libraries(test_ui_row_model PRIVATE zelt_ui_model Qt6::Test)

  add_executable(test_ui
    ${CMAKE_CURRENT_LIST_DIR}/test_ui_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ui_about.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ui_desktop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ui_accessibility.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ui_error_display.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ui_main_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ui_row_cells.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_ui_run.cpp
  )
  target_link_libraries(test_ui PRIVATE zelt_ui zelt_run_fixtures Qt6::Test GTest::gtest)
  target_compile_definitions(test_ui PRIVATE ZELT_WEB_ADDRESS="${ZELT_WEB_ADDRESS}")
  gtest_discover_tests(test_ui DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)

  # The real program in a private X session (Xvfb, openbox), driven by tests/e2e/x_session.sh.
  add_test(NAME e2e_window
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/run_e2e.sh $<TARGET_FILE:velmora-zelt-parser>
            ${ZELT_TOOL_DIR} ${CMAKE_CURRENT_LIST_DIR}/data/sample.ZELT.txt ${CMAKE_BINARY_DIR}/e2e-out)
  set_tests_properties(e2e_window PROPERTIES TIMEOUT 300)
  add_test(NAME e2e_window_two_screens
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/two_screens_e2e.sh $<TARGET_FILE:velmora-zelt-parser>
            ${ZELT_TOOL_DIR})
  set_tests_properties(e2e_window_two_screens PROPERTIES TIMEOUT 120)
endif()
