# Writes the build's facts for `--version` (cmake/build_info.cpp.in) into OUTPUT: VERSION and
# PLATFORM as given, and the revision of SOURCE_DIR when it is the top of a git checkout (a
# source tarball unpacked inside some other checkout has none). Run at every build; the file
# is rewritten only when its text changes, so an unchanged revision rebuilds nothing.
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -DTEMPLATE=... -DVERSION=... -DPLATFORM=...
#         [-DGIT_EXECUTABLE=...] -P write_build_info.cmake
set(NIVRA_VERSION ${VERSION})
set(NIVRA_PLATFORM ${PLATFORM})
set(NIVRA_REVISION "")
if(GIT_EXECUTABLE)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${SOURCE_DIR}" source)
  if(NOT failed AND EXISTS "${top}")
    file(REAL_PATH "${top}" top)
  endif()
  if(NOT failed AND top STREQUAL source)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --always --dirty
                    OUTPUT_VARIABLE described RESULT_VARIABLE failed ERROR_QUIET
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT failed)
      set(NIVRA_REVISION ${described})
    endif()
  endif()
endif()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
