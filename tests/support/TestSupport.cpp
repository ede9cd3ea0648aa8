/*
 * Implements the test helpers. LogCapture is the engine's log sink while it lives, and TempDir
 * makes a uniquely named folder and deletes it with its contents. Engine writes engine.lua into
 * one TempDir and calls ZR_Init over it, with another TempDir as save folder, then runs Lua on the
 * state's interpreter. Engine declares its folders before m_state, so they exist before ZR_Init
 * and are removed only after ZR_DestroyState.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ZRLog.h"

namespace zrtest {

LogCapture::LogCapture() { ZRSetLogSink(&LogCapture::receive, this); }
// This clears the sink whichever capture installed it, so after a nested capture ends no capture
// receives lines.
LogCapture::~LogCapture() { ZRSetLogSink(nullptr, nullptr); }

void LogCapture::receive(const char* line, unsigned long length, void* context) {
  std::string text(line, length);
  // Only one trailing newline is dropped.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  static_cast<LogCapture*>(context)->m_lines.push_back(std::move(text));
}

std::string LogCapture::text() const {
  std::string joined;
  for (const auto& line : m_lines) joined += line + "\n";
  return joined;
}

bool LogCapture::contains(const std::string& fragment) const { return count(fragment) > 0; }

size_t LogCapture::count(const std::string& fragment) const {
  size_t n = 0;
  // Lines containing the fragment are counted, not occurrences: "aa" in the single line "aaaa"
  // counts 1.
  for (const auto& line : m_lines) n += line.find(fragment) != std::string::npos;
  return n;
}

TempDir::TempDir() {
  // The process id plus a counter shared across threads names the folder; if the name is taken,
  // create_directory returns false and the next number is tried.
  static std::atomic<int> counter{0};
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("zrtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(candidate)) {
      m_path = candidate;
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(const std::string& relative, const std::string& contents) const {
  auto full = m_path / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << contents;
  return full.string();
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::filesystem::path fixturePath(const std::string& relative) {
  const char* root = getenv("ZR_FIXTURES");
  // ZR_FIXTURES overrides the root; otherwise the path is relative to the working directory.
  return std::filesystem::path(root ? root : "tests/fixtures") / relative;
}

Engine::Engine(const std::string& engineSource, bool withSaveDir) {
  m_resources.write("engine.lua", engineSource);
  m_state = ZR_NewState();
  std::string saveDir = this->saveDir();
  // The save path is computed either way, but ZR_Init gets it only when withSaveDir is set.
  ZR_Init(m_state, m_resources.str().c_str(), withSaveDir ? saveDir.c_str() : nullptr);
}

Engine::~Engine() { ZR_DestroyState(m_state); }

lua_State* Engine::L() const { return m_state->luaState; }

void Engine::run(const std::string& chunk) {
  lua_State* L = this->L();
  int top = lua_gettop(L);
  // On a load or run error the message is on top of the stack; the settop below restores the stack
  // either way.
  if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
    ADD_FAILURE() << "script failed: " << lua_tostring(L, -1);
  }
  lua_settop(L, top);
}

std::string Engine::eval(const std::string& expression) {
  lua_State* L = this->L();
  int top = lua_gettop(L);
  // Wrapping in tostring makes the result always a string, so nil comes back as "nil".
  std::string chunk = "return tostring(" + expression + ")";
  std::string result;
  if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
    ADD_FAILURE() << "expression failed: " << expression << ": " << lua_tostring(L, -1);
  } else {
    result = lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return result;
}

double Engine::number(const std::string& expression) {
  std::string text = eval(expression);
  // A failed eval gives "", which becomes 0. A non-numeric text such as "nil" also gives 0 through
  // strtod.
  return text.empty() ? 0 : strtod(text.c_str(), nullptr);
}

}  // namespace zrtest
