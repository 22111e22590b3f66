# zelt2txt and zelt: their pure pieces in-process, and the built programs as processes.
zelt_add_gtest(test_cli_unit test_cli_args.cpp test_cli_rows.cpp test_zelt_cli.cpp
  test_crack_progress.cpp)
target_link_libraries(test_cli_unit PRIVATE zelt_cli zelt_run_fixtures)

zelt_add_gtest(test_cli_process test_cli_process.cpp test_cli_process_run.cpp
  test_zelt_process.cpp test_zelt_crack_process.cpp test_zelt_pack_process.cpp)
target_link_libraries(test_cli_process PRIVATE zelt_run_fixtures zelt_translation_fixtures)
target_compile_definitions(test_cli_process PRIVATE
  ZELT2TXT_PATH="$<TARGET_FILE:zelt2txt>"
  ZELT_PATH="$<TARGET_FILE:zelt>"
  ZELT_SAMPLE_DIR="${ZELT_TOOL_DIR}"
  ZELT_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
  ZELT_VERSION="${PROJECT_VERSION}")
add_dependencies(test_cli_process zelt2txt zelt sample)
target_sources(test_cli_process PRIVATE test_zelt_search_process.cpp)
