/*
 * Looks up the fixed-function OpenGL ES 1.x entry points through eglGetProcAddress. The lookup
 * happens once per process, filling one static table that SGES1GL hands out.
 */
#include "SGES1Functions.h"

#include <EGL/egl.h>

namespace {

template <class Function>
bool lookUp(Function& entry, const char* name) {
  entry = reinterpret_cast<Function>(eglGetProcAddress(name));
  return entry != nullptr;
}

bool load(SGES1Functions& gl) {
  // && stops at the first name that resolves to null, so one missing function makes the whole
  // table unusable and leaves the later entries null.
  return lookUp(gl.matrixMode, "glMatrixMode") && lookUp(gl.pushMatrix, "glPushMatrix") &&
         lookUp(gl.popMatrix, "glPopMatrix") && lookUp(gl.loadIdentity, "glLoadIdentity") &&
         lookUp(gl.orthof, "glOrthof") && lookUp(gl.translatef, "glTranslatef") &&
         lookUp(gl.rotatef, "glRotatef") && lookUp(gl.color4f, "glColor4f") &&
         lookUp(gl.enableClientState, "glEnableClientState") &&
         lookUp(gl.disableClientState, "glDisableClientState") && lookUp(gl.vertexPointer, "glVertexPointer") &&
         lookUp(gl.texCoordPointer, "glTexCoordPointer") && lookUp(gl.colorPointer, "glColorPointer") &&
         lookUp(gl.drawArrays, "glDrawArrays") && lookUp(gl.bindTexture, "glBindTexture") &&
         lookUp(gl.enable, "glEnable") && lookUp(gl.disable, "glDisable") &&
         lookUp(gl.clearColor, "glClearColor") && lookUp(gl.clear, "glClear") &&
         lookUp(gl.getString, "glGetString");
}

}  // namespace

SGES1Functions* SGES1GL() {
  static SGES1Functions functions{};
  // The static initialiser runs load once; a failure is kept, and every later call answers null
  // without trying again.
  static const bool loaded = load(functions);
  return loaded ? &functions : nullptr;
}
