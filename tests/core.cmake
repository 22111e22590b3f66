# The recording view, temporary tool directory and table builder shared by run tests.
add_library(zelt_run_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/run_fixtures.cpp)
target_include_directories(zelt_run_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelt_run_fixtures PUBLIC zelt_core)

zelt_add_gtest(test_label_hash ${CMAKE_CURRENT_LIST_DIR}/test_label_hash.cpp)
zelt_add_gtest(test_label_dictionary ${CMAKE_CURRENT_LIST_DIR}/test_label_dictionary.cpp)
target_link_libraries(test_label_dictionary PRIVATE zelt_run_fixtures)
target_include_directories(test_label_dictionary PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
zelt_add_gtest(test_string_table ${CMAKE_CURRENT_LIST_DIR}/test_string_table.cpp)
zelt_add_gtest(test_display_text ${CMAKE_CURRENT_LIST_DIR}/test_display_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_json_text.cpp)
# The plain restatement of the decoding rules that the fuzz target also compares against.
target_include_directories(test_display_text PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
zelt_add_gtest(test_conversion_run ${CMAKE_CURRENT_LIST_DIR}/test_conversion_run.cpp)
target_link_libraries(test_conversion_run PRIVATE zelt_run_fixtures)
# The library's pieces: inputs and outputs, the writer of tables, the error type.
zelt_add_gtest(test_core_io
  ${CMAKE_CURRENT_LIST_DIR}/test_mapped_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_output_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_standard_streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_string_table_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_zelt_error.cpp)
target_link_libraries(test_core_io PRIVATE zelt_run_fixtures)
zelt_add_gtest(test_label_pattern ${CMAKE_CURRENT_LIST_DIR}/test_label_pattern.cpp)
zelt_add_gtest(test_word_list ${CMAKE_CURRENT_LIST_DIR}/test_word_list.cpp)
zelt_add_gtest(test_text_lines ${CMAKE_CURRENT_LIST_DIR}/test_text_lines.cpp)
zelt_add_gtest(test_label_search ${CMAKE_CURRENT_LIST_DIR}/test_label_search.cpp)
# The coverage report of a label list, and the lists around the search.
zelt_add_gtest(test_label_report ${CMAKE_CURRENT_LIST_DIR}/test_label_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_label_lists.cpp)
target_link_libraries(test_label_report PRIVATE zelt_run_fixtures)
# The plain search that the engine is compared against, shared with the fuzz target.
target_include_directories(test_label_pattern PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
target_include_directories(test_label_search PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
zelt_add_gtest(test_tool_directory ${CMAKE_CURRENT_LIST_DIR}/test_tool_directory.cpp)
target_link_libraries(test_tool_directory PRIVATE zelt_run_fixtures)

# The matcher of zelt grep (over RE2) and the comparison of tables behind zelt diff.
zelt_add_gtest(test_text_search ${CMAKE_CURRENT_LIST_DIR}/test_text_search.cpp)
target_link_libraries(test_text_search PRIVATE zelt_search)
zelt_add_gtest(test_table_diff ${CMAKE_CURRENT_LIST_DIR}/test_table_diff.cpp)
target_link_libraries(test_table_diff PRIVATE zelt_run_fixtures)
zelt_add_gtest(test_label_subset ${CMAKE_CURRENT_LIST_DIR}/test_label_subset.cpp)
# The translator formats and pack: round trips over every layout, parsers and their errors.
add_library(zelt_translation_fixtures STATIC ${CMAKE_CURRENT_LIST_DIR}/translation_fixtures.cpp)
target_include_directories(zelt_translation_fixtures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zelt_translation_fixtures PUBLIC zelt_core)
zelt_add_gtest(test_translation
  ${CMAKE_CURRENT_LIST_DIR}/test_entry_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_translation_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_translation_round_trip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_translation_parsers.cpp)
target_link_libraries(test_translation PRIVATE zelt_translation_fixtures zelt_run_fixtures)
target_compile_definitions(test_translation PRIVATE ZELT_SAMPLE_DIR="${ZELT_TOOL_DIR}")
add_dependencies(test_translation sample)
