# The recording view, temporary tool directory and table builder shared by run tests.
add_library(zelt_run_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/run_fixtures.cpp)
target_include_directories(zelt_run_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelt_run_fixtures PUBLIC zelt_core)

zelt_add_gtest(test_label_hash ${CMAKE_CURRENT_LIST_DIR}/test_label_hash.cpp)
zelt_add_gtest(test_label_dictionary ${CMAKE_CURRENT_LIST_DIR}/test_label_dictionary.cpp)
target_link_libraries(test_label_dictionary PRIVATE zelt_run_fixtures)
zelt_add_gtest(test_string_table ${CMAKE_CURRENT_LIST_DIR}/test_string_table.cpp)
zelt_add_gtest(test_display_text ${CMAKE_CURRENT_LIST_DIR}/test_display_text.cpp)
# The plain restatement of the decoding rules that the fuzz target also compares against.
target_include_directories(test_display_text PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
zelt_add_gtest(test_conversion_run ${CMAKE_CURRENT_LIST_DIR}/test_conversion_run.cpp)
target_link_libraries(test_conversion_run PRIVATE zelt_run_fixtures)
zelt_add_gtest(test_tool_directory ${CMAKE_CURRENT_LIST_DIR}/test_tool_directory.cpp)
target_link_libraries(test_tool_directory PRIVATE zelt_run_fixtures)
