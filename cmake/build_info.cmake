# The build's facts for `--version` (src/common/version.h): the project's version, the
# platform and the git revision, in a small file generated into the build folder. The revision
# is looked up at every build, so a new commit shows without a configure; the file changes only
# when the revision does, and then it recompiles and the programs that link nivra_build_info
# relink, the tests that do not need it stay as they are.
find_package(Git QUIET)
set(NIVRA_BUILD_INFO ${CMAKE_BINARY_DIR}/generated/build_info.cpp)
set(NIVRA_WRITE_BUILD_INFO
    ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUTPUT=${NIVRA_BUILD_INFO}
    -DTEMPLATE=${CMAKE_SOURCE_DIR}/cmake/build_info.cpp.in -DVERSION=${PROJECT_VERSION}
    -DPLATFORM=${NIVRA_PLATFORM} -DGIT_EXECUTABLE=${GIT_EXECUTABLE}
    -P ${CMAKE_SOURCE_DIR}/cmake/write_build_info.cmake)
# Written once now, so that the file exists before the first build as well.
execute_process(COMMAND ${NIVRA_WRITE_BUILD_INFO})
add_custom_target(nivra_revision COMMAND ${NIVRA_WRITE_BUILD_INFO} BYPRODUCTS ${NIVRA_BUILD_INFO}
                  COMMENT "Looking up the source's git revision" VERBATIM)
add_library(nivra_build_info STATIC ${CMAKE_SOURCE_DIR}/src/common/version.cpp ${NIVRA_BUILD_INFO})
target_include_directories(nivra_build_info PUBLIC ${CMAKE_SOURCE_DIR}/src)
add_dependencies(nivra_build_info nivra_revision)
