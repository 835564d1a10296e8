# Every dependency comes from a Debian package (tools/deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# What the platform headers use (everyone sees them) and what only the engine's own
# sources and headers use.
add_library(ss_deps_platform INTERFACE)
target_link_libraries(ss_deps_platform INTERFACE glm::glm)
target_compile_definitions(ss_deps_platform INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
add_library(ss_deps_engine INTERFACE)
target_link_libraries(ss_deps_engine INTERFACE SQLite::SQLite3 nlohmann_json::nlohmann_json PkgConfig::BULLET)
# Bullet's and GLM's headers are not ours to keep warning-free.
get_target_property(_bullet_inc PkgConfig::BULLET INTERFACE_INCLUDE_DIRECTORIES)
set_target_properties(PkgConfig::BULLET PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_bullet_inc}")

if(SS_BUILD_APP)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf)
  # GLVND's libOpenGL: the same entry points serve GLX windows and EGL offscreen contexts.
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
  # Xlib itself, for the window's X error handler; SDL2 loads it at run time anyway.
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
endif()
if(SS_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SS_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
