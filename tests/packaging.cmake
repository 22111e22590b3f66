# The installation and the Debian package of this build, each checked in a scratch folder.
# A sanitizer build is no product to install, and one without the window lacks half of it:
# these run in the plain, whole build only.
if(NOT ZELT_SANITIZE AND TARGET velmora-zelt-parser)
  foreach(check install package)
    add_test(NAME packaging_${check}
      COMMAND ${CMAKE_CURRENT_LIST_DIR}/packaging/test_${check}.sh ${CMAKE_BINARY_DIR}
              ${CMAKE_CURRENT_LIST_DIR}/data/sample.ZELT.txt ${PROJECT_VERSION})
    # Both run the build's install rules, which write into the build folder.
    set_tests_properties(packaging_${check} PROPERTIES RESOURCE_LOCK zelt_install TIMEOUT 300
      ENVIRONMENT "ZELT_EXPECT_HARDENED=$<BOOL:${ZELT_HARDENED}>")
  endforeach()
endif()
