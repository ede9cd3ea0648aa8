#include "SGES1Context.h"

#include <EGL/egl.h>

#include <cstring>

#include "SGES1Drawing.h"
#include "ZRLog.h"

namespace {

// The context the last refusal was logged for, so a frame loop in the wrong context logs once.
bool g_refused = false;
EGLContext g_refusedContext = EGL_NO_CONTEXT;

void refuse(EGLContext context, const char* version) {
  if (g_refused && context == g_refusedContext) return;
  g_refused = true;
  g_refusedContext = context;
  LOGE("SGRenderManagerES1", "the current context (%s) is not OpenGL ES 1.x: fixed-function scenes are not drawn",
       version ? version : "unknown");
}

// Mesa and every conforming ES 1.x implementation start GL_VERSION with "OpenGL ES-CM" (common profile) or
// "OpenGL ES-CL" (common lite).
bool isFixedFunction(const char* version) {
  return version && (std::strncmp(version, "OpenGL ES-CM", 12) == 0 || std::strncmp(version, "OpenGL ES-CL", 12) == 0);
}

}  // namespace

SGES1Functions* SGES1PrepareCurrentContext() {
  const EGLContext context = eglGetCurrentContext();
  if (context == EGL_NO_CONTEXT) {
    refuse(context, "none");
    return nullptr;
  }
  SGES1Functions* gl = SGES1GL();
  // The version string is asked every frame, not once per context handle: EGL may hand a new context the
  // handle of one destroyed before it.
  const char* version = gl ? reinterpret_cast<const char*>(gl->getString(GL_VERSION)) : nullptr;
  if (!isFixedFunction(version)) {
    refuse(context, version);
    return nullptr;
  }
  gl->enable(GL_TEXTURE_2D);
  gl->enableClientState(GL_VERTEX_ARRAY);
  gl->enableClientState(GL_TEXTURE_COORD_ARRAY);
  gl->matrixMode(GL_MODELVIEW);
  SGES1ForgetColor();
  return gl;
}
