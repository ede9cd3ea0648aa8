// Counts the calls the fixed-function render manager makes through its entry-point table, and what they were
// given, by putting a counting wrapper in place of each counted entry while alive.
#pragma once

#include <tuple>
#include <vector>

#include "SGES1Functions.h"

namespace glcount {

template <auto Field>
struct Entry;

template <class Result, class... Args, Result (*SGES1Functions::*Field)(Args...)>
struct Entry<Field> {
  static inline Result (*original)(Args...) = nullptr;
  static inline std::vector<std::tuple<Args...>> calls;

  static Result call(Args... args) {
    calls.emplace_back(args...);
    return original(args...);
  }
  static void install(SGES1Functions& gl) {
    original = gl.*Field;
    gl.*Field = call;
    calls.clear();
  }
  static void remove(SGES1Functions& gl) { gl.*Field = original; }
};

// Counts the given entries while alive.
template <auto... Fields>
class Counting {
 public:
  explicit Counting(SGES1Functions& gl) : m_gl(gl) { (Entry<Fields>::install(gl), ...); }
  ~Counting() { (Entry<Fields>::remove(m_gl), ...); }
  Counting(const Counting&) = delete;
  Counting& operator=(const Counting&) = delete;

  static size_t total() { return (Entry<Fields>::calls.size() + ...); }
  static void clear() { (Entry<Fields>::calls.clear(), ...); }

 private:
  SGES1Functions& m_gl;
};

template <auto Field>
const auto& calls() {
  return Entry<Field>::calls;
}

// Every entry of the table.
using Everything = Counting<&SGES1Functions::matrixMode, &SGES1Functions::pushMatrix, &SGES1Functions::popMatrix,
                            &SGES1Functions::loadIdentity, &SGES1Functions::orthof, &SGES1Functions::translatef,
                            &SGES1Functions::rotatef, &SGES1Functions::color4f, &SGES1Functions::enableClientState,
                            &SGES1Functions::disableClientState, &SGES1Functions::vertexPointer,
                            &SGES1Functions::texCoordPointer, &SGES1Functions::colorPointer,
                            &SGES1Functions::drawArrays, &SGES1Functions::bindTexture, &SGES1Functions::enable,
                            &SGES1Functions::disable, &SGES1Functions::clearColor, &SGES1Functions::clear,
                            &SGES1Functions::getString>;

}  // namespace glcount
