// An engine state running the physics test script, with access to the native objects behind script handles.
#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "wrap_physics.h"

namespace zrtest {

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : m_engine(std::make_unique<Engine>(readFile(fixturePath("physics/engine.lua")))) {}

  lua_State* L() const { return m_engine->L(); }
  void run(const std::string& chunk) { m_engine->run(chunk); }
  // The first value of `expression` as text: "nil" for a call that gives nothing.
  std::string eval(const std::string& expression) { return m_engine->eval("(" + expression + ")"); }
  double number(const std::string& expression) { return m_engine->number(expression); }
  bool truth(const std::string& expression) { return eval(expression) == "true"; }

  // The native object behind the handle held by the global `name` (null when gone).
  template <class Reader>
  auto withGlobal(const std::string& name, Reader reader) {
    lua_getglobal(L(), name.c_str());
    auto object = reader(L(), 1);
    lua_pop(L(), 1);
    return object;
  }
  b2Body* body(const std::string& name) { return withGlobal(name, zr::physics::bodyArg); }
  b2Fixture* fixture(const std::string& name) { return withGlobal(name, zr::physics::fixtureArg); }
  zr::physics::World* world(const std::string& name) { return withGlobal(name, zr::physics::worldArg); }
  b2PolygonShape* polygon(const std::string& name) { return withGlobal(name, zr::physics::polygonArg); }

  // Standard output written while `action` runs (physics refusals are reported there).
  static std::string stdoutOf(const std::function<void()>& action) {
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
  }

  std::unique_ptr<Engine> m_engine;
};

}  // namespace zrtest
