# Strict warnings for our own targets; third-party headers come in as SYSTEM includes.
function(ss_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wfloat-conversion
    -Wformat=2 -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 at -O2/-O3 and under -fsanitize reports false restrict and maybe-uninitialized
    # warnings from inside libstdc++'s string and function code.
    target_compile_options(${target} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
    # GCC 12 pairs a coroutine promise's argument-taking operator new with the placement
    # delete it would use on a throw, not the usual delete the frame is freed with.
    target_compile_options(${target} PRIVATE -Wno-mismatched-new-delete)
  endif()
  if(SS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
