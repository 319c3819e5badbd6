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

// Frame measuring (GPU time, fragments shaded) uses desktop GL's queries. WebGL2 has neither, so
// the backend never measures on GLES; these keep the measuring code one source for both builds.
#if defined(__EMSCRIPTEN__)
#define GL_TIME_ELAPSED 0x88BF
#define GL_FRAGMENT_SHADER_INVOCATIONS_ARB 0x82F4
inline bool GlHasExtension(const char*) { return false; }
inline void GlQueryResult64(GLuint, GLuint64* value) { *value = 0; }
#else
inline bool GlHasExtension(const char* name) { return epoxy_has_gl_extension(name); }
inline void GlQueryResult64(GLuint query, GLuint64* value) {
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, value);
}
#endif
