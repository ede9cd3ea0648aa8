// An engine state running the scene-graph test script, with the native objects behind its handles and the
// draws of the recording render managers.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SGNode.h"
#include "SGRecordingRenderManager.h"
#include "SGRenderManagerChoice.h"
#include "SGRendererSwitch.h"
#include "TestSupport.h"
#include "wrap_scenegraph.h"

namespace zrtest {

// While alive, scenes and spaces take recording managers of the flavour ZRShouldUseGLES2 chooses, so they are
// checked without GL.
class RecordingManagers {
 public:
  RecordingManagers() { SGSetRenderManagerMaker(make); }
  ~RecordingManagers() { SGSetRenderManagerMaker(nullptr); }
  RecordingManagers(const RecordingManagers&) = delete;
  RecordingManagers& operator=(const RecordingManagers&) = delete;

 private:
  static std::unique_ptr<IRenderManager> make() {
    return std::make_unique<SGRecordingRenderManager>(ZRShouldUseGLES2 ? SGRendererFlavour::ES2
                                                                       : SGRendererFlavour::ES1);
  }
};

class SceneGraphTest : public ::testing::Test {
 protected:
  SceneGraphTest() : m_engine(std::make_unique<Engine>(readFile(fixturePath("scenegraph/engine.lua")))) {}

  lua_State* L() const { return m_engine->L(); }
  void run(const std::string& chunk) { m_engine->run(chunk); }
  std::string eval(const std::string& expression) { return m_engine->eval("(" + expression + ")"); }
  double number(const std::string& expression) { return m_engine->number(expression); }
  bool truth(const std::string& expression) { return eval(expression) == "true"; }
  // What the tables of cases recorded with `expect`, one line each.
  std::string failures() { return eval("failureText()"); }
  // Runs a chunk of cases checked with `expect` and fails the test with the lines of those that failed.
  void check(const std::string& chunk) {
    run(chunk);
    EXPECT_EQ(failures(), "");
  }

  // The live node behind the handle held by the global `name`, or null.
  SGNode* node(const std::string& name) {
    lua_getglobal(L(), name.c_str());
    SGNode* node = zr::scenegraph::nodeAt(L(), lua_gettop(L()));
    lua_pop(L(), 1);
    return node;
  }
  SGScene* scene(const std::string& name) {
    lua_getglobal(L(), name.c_str());
    SGScene* scene = zr::scenegraph::sceneArg(L(), 1);
    lua_pop(L(), 1);
    return scene;
  }

  // Standard output written while `action` runs.
  static std::string stdoutOf(const std::function<void()>& action) {
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
  }

  RecordingManagers m_recording;  // made before the engine and gone after it
  std::unique_ptr<Engine> m_engine;
};

// A render node that notes its computations in a shared journal, and counts its destruction. When told to, it
// notes its destruction in the journal too (the journal must then outlive it).
class JournalNode : public SGRenderNode {
 public:
  JournalNode(std::vector<std::string>* journal, std::string name, int* destroyed = nullptr)
      : m_journal(journal), m_name(std::move(name)), m_destroyed(destroyed) {}
  ~JournalNode() override {
    if (m_destroyed) ++*m_destroyed;
    if (m_notesDestruction) m_journal->push_back("destroy " + m_name);
  }
  void compute() override { m_journal->push_back("compute " + m_name); }
  void noteDestruction() { m_notesDestruction = true; }

 private:
  std::vector<std::string>* m_journal;
  std::string m_name;
  int* m_destroyed;
  bool m_notesDestruction = false;
};

// Collects the draws of every recording render manager while alive.
class DrawLog {
 public:
  DrawLog() { SGSetDrawRecorder(&DrawLog::receive, this); }
  ~DrawLog() { SGSetDrawRecorder(nullptr, nullptr); }
  DrawLog(const DrawLog&) = delete;
  DrawLog& operator=(const DrawLog&) = delete;

  const std::vector<SGDrawRecord>& draws() const { return m_draws; }
  // The nodes drawn by one manager, in order.
  std::vector<const SGRenderNode*> nodesDrawnBy(const IRenderManager& manager) const;
  void clear() { m_draws.clear(); }

 private:
  static void receive(const SGDrawRecord& record, void* context) {
    static_cast<DrawLog*>(context)->m_draws.push_back(record);
  }
  std::vector<SGDrawRecord> m_draws;
};

inline std::vector<const SGRenderNode*> DrawLog::nodesDrawnBy(const IRenderManager& manager) const {
  std::vector<const SGRenderNode*> nodes;
  for (const SGDrawRecord& draw : m_draws)
    if (draw.manager == &manager) nodes.push_back(draw.node);
  return nodes;
}

}  // namespace zrtest
