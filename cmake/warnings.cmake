# Strict warnings for our own targets; third-party headers come in as SYSTEM includes.
function(ss_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wfloat-conversion
    -Wformat=2 -Wimplicit-fallthrough)
  if(SS_SANITIZE)
    # GCC 12 reports false maybe-uninitialized warnings inside libstdc++ under -fsanitize.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(SS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
