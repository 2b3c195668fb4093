# Compiling a library's sources in batches (CMake's unity build): most of a file's compile time
# goes to code for the templates it shares with the others, which a batch generates once. A
# clean build takes about half the time; a rebuild after one change recompiles its whole batch.
#
# Some files are compiled alone: those whose file-local helpers share a name with another's in
# the same folder, and the Linux desktop's own files (src/platform/linux/). No other build
# compiles those, so only compiled alone do they show that each includes what it uses; and
# several include Xlib's headers, whose macros (`Status`, `Bool`, `None`, ...) would rename
# what the files after them in a batch declare, such as `common::Status`.
#
#   nivra_unity_build(TARGET SOURCE_ROOT)
function(nivra_unity_build target root)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  set(alone ${root}/src/common/child_process.cpp ${root}/src/computer/mac/tree_text_multi_line.cpp
            ${root}/src/mcp/http_transport.cpp ${root}/src/mcp/server.cpp
            ${root}/src/sim/render/element_painter.cpp ${root}/src/sim/render/window_painter.cpp)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE)
    if(source MATCHES "/src/platform/linux/")
      list(APPEND alone ${source})
    endif()
  endforeach()
  set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
