# The run against hostile tables, cut tables, odd file names and failing file systems.
zelt_add_gtest(test_faults
  ${CMAKE_CURRENT_LIST_DIR}/test_faults_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_faults_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_faults_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/test_truncation.cpp)
target_link_libraries(test_faults PRIVATE zelt_run_fixtures)
target_compile_definitions(test_faults PRIVATE ZELT_SAMPLE_DIR="${ZELT_TOOL_DIR}")
add_dependencies(test_faults sample)
