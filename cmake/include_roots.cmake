# Include roots: folders in the build tree that hold links to chosen source folders (or
# single headers), so a target given one can include those and nothing else of the tree.
# `#include "engine/services.h"` from a game file then fails to compile: the game's
# roots have no engine/ in them.

# ss_include_root(name path...) links each path (a folder or a file, relative to the source
# root) into the root `name` and sets SS_INCLUDE_ROOT_<name> to its folder.
function(ss_include_root name)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  file(REMOVE_RECURSE ${root})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
      message(FATAL_ERROR "include root ${name}: ${path} does not exist")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  set(SS_INCLUDE_ROOT_${name} ${root} PARENT_SCOPE)
endfunction()
