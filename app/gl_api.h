// The OpenGL entry points the renderer uses: core 3.3 on the desktop, linked through
// GLVND so one binary serves X11 windows and EGL offscreen contexts. Shaders are written in
// the GLSL subset shared with OpenGL ES 3.0, so a phone build swaps only this header and
// the version line (gl_shader.cpp).
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
