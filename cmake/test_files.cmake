# How the suite's files become programs and tests (tests/CMakeLists.txt): the files of one
# folder make one program, and each file is a test that runs that program on its own suites.
#
#   nivra_test_folders(OUT FILE...)
#     OUT: the folders (as program-name stems: computer/mac -> computer_mac); for each,
#     NIVRA_TEST_PROGRAM_<folder> (the program, <folder>_tests) and NIVRA_TEST_FILES_<folder>.
#   nivra_test_file_filter(OUT FILE)
#     OUT: the --gtest_filter that runs exactly the tests FILE defines. Its suites are the names
#     its TEST, TEST_F, TEST_P and TYPED_TEST lines open with (at the start of a line, as
#     clang-format leaves them); value- and type-parameterised instances are matched as well.
#     A suite name belongs to one file: a second file with it is a configure error, since the
#     two files' tests would run twice, in each other's processes.

function(nivra_test_folders out)
  set(folders "")
  foreach(file ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${file})
    get_filename_component(folder ${rel} DIRECTORY)
    string(REPLACE "/" "_" folder ${folder})
    list(APPEND folders ${folder})
    list(APPEND files_${folder} ${file})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder ${folders})
    set(NIVRA_TEST_PROGRAM_${folder} ${folder}_tests PARENT_SCOPE)
    set(NIVRA_TEST_FILES_${folder} ${files_${folder}} PARENT_SCOPE)
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

function(nivra_test_file_filter out file)
  file(READ ${file} text)
  string(REGEX MATCHALL "\n(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([A-Za-z0-9_]+" opened
         "\n${text}")
  set(suites "")
  foreach(line ${opened})
    string(REGEX REPLACE ".*\\(" "" suite "${line}")
    list(APPEND suites ${suite})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  if(NOT suites)
    message(FATAL_ERROR "${file} defines no tests")
  endif()
  set(patterns "")
  foreach(suite ${suites})
    get_property(owner GLOBAL PROPERTY NIVRA_TEST_SUITE_${suite})
    if(owner AND NOT owner STREQUAL file)
      message(FATAL_ERROR "the test suite ${suite} is in both ${owner} and ${file}")
    endif()
    set_property(GLOBAL PROPERTY NIVRA_TEST_SUITE_${suite} ${file})
    list(APPEND patterns "${suite}.*" "${suite}/*" "*/${suite}.*" "*/${suite}/*")
  endforeach()
  string(JOIN ":" filter ${patterns})
  set(${out} ${filter} PARENT_SCOPE)
endfunction()

#   nivra_test_file_cases(OUT FILE)
#     OUT: FILE's tests one by one, each as the filter that runs it alone (Suite.Name); for a
#     file whose tests take long enough that running them side by side pays.
function(nivra_test_file_cases out file)
  file(READ ${file} text)
  string(REGEX MATCHALL "\n(TEST|TEST_F)\\([A-Za-z0-9_]+, *[A-Za-z0-9_]+" opened "\n${text}")
  set(cases "")
  foreach(line ${opened})
    string(REGEX REPLACE ".*\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)" "\\1.\\2" case "${line}")
    list(APPEND cases ${case})
  endforeach()
  if(text MATCHES "\n(TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    message(FATAL_ERROR "${file}: only TEST and TEST_F files run one by one")
  endif()
  set(${out} ${cases} PARENT_SCOPE)
endfunction()
