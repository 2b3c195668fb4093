# The tests of a build for a real desktop (tests/linux/, tests/wayland/): the helper driving
# real applications that the build's test script starts. The folder's files make one program,
# tests/<prefix>_tests, compiled in batches in a unity build (NIVRA_UNITY_BUILD), as the main
# suite's folders are; each file is still a test of its own, <prefix>_<file>, that runs the
# program on the suites the file defines (cmake/test_files.cmake), in a process of its own.
#
#   nivra_desktop_tests(PREFIX SUPPORT DESKTOP_LABEL UNIT_LABEL [ALONE FILE...])
#     SUPPORT: the library the tests link; *_e2e.cpp files are labelled DESKTOP_LABEL,
#     *_test.cpp files UNIT_LABEL. ALONE: files compiled by themselves in a unity build (those
#     including Xlib's headers, whose macros would rename what the files after them declare).
#     Sets <PREFIX>_TEST_NAMES in the caller: the tests made, one a file.
include(${CMAKE_SOURCE_DIR}/cmake/test_files.cmake)

function(nivra_desktop_tests prefix support desktop_label unit_label)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "ALONE")
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*_e2e.cpp)
  set(program ${prefix}_tests)
  add_executable(${program} ${files})
  target_link_libraries(${program} PRIVATE ${support} GTest::gtest_main)
  target_precompile_headers(${program} REUSE_FROM nivra)
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_dependencies(${program} ${NIVRA_PROGRAMS})
  if(NIVRA_UNITY_BUILD)
    set_target_properties(${program} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    list(TRANSFORM arg_ALONE PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    set_source_files_properties(${arg_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  set(names "")
  set(every_suite "")
  foreach(file ${files})
    get_filename_component(name ${file} NAME_WE)
    set(name ${prefix}_${name})
    nivra_test_file_filter(filter ${file})
    string(APPEND every_suite ":${filter}")
    add_test(NAME ${name} COMMAND ${program} --gtest_filter=${filter})
    if(file MATCHES "_test\\.cpp$")
      set_tests_properties(${name} PROPERTIES LABELS ${unit_label} TIMEOUT 60)
    else()
      set_tests_properties(${name} PROPERTIES LABELS ${desktop_label} TIMEOUT 300)
    endif()
    list(APPEND names ${name})
  endforeach()
  # A test that no file's filter names would never run: the program runs none but those.
  string(SUBSTRING "${every_suite}" 1 -1 every_suite)
  add_test(NAME ${program}_each_test_run_by_its_file COMMAND ${program} --gtest_filter=-${every_suite})
  set_tests_properties(${program}_each_test_run_by_its_file PROPERTIES LABELS ${unit_label}
                       PASS_REGULAR_EXPRESSION "\\[==========\\] 0 tests from 0 test suites ran")
  set(${prefix}_TEST_NAMES ${names} PARENT_SCOPE)
endfunction()
