// Shared helpers for the engine's tests: captured log lines, temporary folders and engine states built over a
// script written by the test.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ZREngine.h"

struct lua_State;

namespace zrtest {

// Captures every engine log line (without its newline) while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return m_lines; }
  std::string text() const;  // all lines joined with "\n"
  bool contains(const std::string& fragment) const;
  size_t count(const std::string& fragment) const;
  void clear() { m_lines.clear(); }

 private:
  static void receive(const char* line, unsigned long length, void* context);
  std::vector<std::string> m_lines;
};

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return m_path; }
  std::string str() const { return m_path.string(); }
  // Writes `contents` to `relative` under the folder, creating parent folders; returns the full path.
  std::string write(const std::string& relative, const std::string& contents) const;

 private:
  std::filesystem::path m_path;
};

std::string readFile(const std::filesystem::path& path);
std::filesystem::path fixturePath(const std::string& relative);

// An engine state over a resource folder holding `engine.lua` with the given source; ZR_Init has run.
class Engine {
 public:
  explicit Engine(const std::string& engineSource, bool withSaveDir = true);
  ~Engine();
  ZR_State* state() const { return m_state; }
  lua_State* L() const;
  const TempDir& resources() const { return m_resources; }
  const TempDir& saves() const { return m_saves; }
  std::string saveDir() const { return m_saves.str() + "/"; }

  // Runs a chunk; fails the test on an error. Returns nothing.
  void run(const std::string& chunk);
  // Evaluates an expression and returns it as text ("nil" for nil, tostring for the rest).
  std::string eval(const std::string& expression);
  double number(const std::string& expression);

 private:
  TempDir m_resources;
  TempDir m_saves;
  ZR_State* m_state = nullptr;
};

}  // namespace zrtest
