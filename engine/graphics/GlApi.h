// GlApi: the GL declarations the GL backend is written against. The backend keeps to the
// OpenGL ES 3.0 subset, so the same code runs on desktop GL (through libepoxy, which loads the
// entry points of the context the window made) and on WebGL2 in the browser build (Emscripten's
// GLES 3 headers). This is the one place the two builds differ for GL.
#pragma once

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
