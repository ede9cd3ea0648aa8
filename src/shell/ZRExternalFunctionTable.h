// The external-function bridge: the scripts call plug-in operations by name or number through
// `callbacks.callExternalFunction(key, ...)`. Each plug-in registers its operations in the table of the engine's
// Lua state, with itself as the target and the game view controller as the context; a call finds the operation
// under its key, converts the script's arguments to the method's parameter types (ZRExternalFunctionTypes.h),
// calls it and hands its result back. Main thread only: neither the registry nor the tables take a lock.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "ZRExternalFunctionTypes.h"

struct ZR_State;

namespace zr::external {

// Any method, its type erased: the bytes of a pointer to member function, copied back into its own type to call it.
struct AnyMethod {
  alignas(void*) unsigned char bytes[2 * sizeof(void*)];
};

template <class M>
AnyMethod erase(M method) {
  static_assert(sizeof(M) <= sizeof(AnyMethod::bytes) && std::is_trivially_copyable_v<M>);
  AnyMethod any{};
  std::memcpy(any.bytes, &method, sizeof(M));
  return any;
}

template <class M>
M restore(const AnyMethod& any) {
  M method;
  std::memcpy(&method, any.bytes, sizeof(M));
  return method;
}

// Converts the script arguments at stack index 2 on (index 2 feeds the first parameter after the context),
// calls `method` on `target` and pushes its result; returns how many values it pushed.
using Caller = int32_t (*)(void* target, void* context, AnyMethod method, lua_State* L);

template <class T, class C, class M, class R, class... Args, size_t... I>
int32_t call(T& target, M method, C* context, lua_State* L, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    (target.*method)(context, Type<Plain<Args>>::read(L, static_cast<int>(I) + 2)...);
    return 0;
  } else {
    return pushResult(L, (target.*method)(context, Type<Plain<Args>>::read(L, static_cast<int>(I) + 2)...));
  }
}

template <class T, class C, class M, class R, class... Args>
int32_t callErased(void* target, void* context, AnyMethod method, lua_State* L) {
  return call<T, C, M, R, Args...>(*static_cast<T*>(target), restore<M>(method), static_cast<C*>(context), L,
                                   std::index_sequence_for<Args...>{});
}

}  // namespace zr::external

// A method of T that takes the context C* first and the operation's parameters after it, with the parameter
// codes deduced from its signature.
template <class T, class C>
class ZRExternalMethod {
 public:
  template <class R, class... Args>
  ZRExternalMethod(R (T::*method)(C*, Args...)) : ZRExternalMethod(method, static_cast<R (*)(Args...)>(nullptr)) {}
  template <class R, class... Args>
  ZRExternalMethod(R (T::*method)(C*, Args...) const)
      : ZRExternalMethod(method, static_cast<R (*)(Args...)>(nullptr)) {}

  const std::string& parameterCodes() const { return m_parameterCodes; }
  char resultCode() const { return m_resultCode; }
  zr::external::AnyMethod method() const { return m_method; }
  zr::external::Caller caller() const { return m_caller; }

 private:
  // The null function pointer only carries the signature.
  template <class M, class R, class... Args>
  ZRExternalMethod(M method, R (*)(Args...))
      : m_parameterCodes{zr::external::Type<zr::external::Plain<Args>>::code...},
        m_resultCode(zr::external::resultCode<R>()),
        m_method(zr::external::erase(method)),
        m_caller(zr::external::callErased<T, C, M, R, Args...>) {
    static_assert(sizeof...(Args) <= zr::external::kMaxParameters, "too many parameters for an operation");
  }

  std::string m_parameterCodes;
  char m_resultCode;
  zr::external::AnyMethod m_method;
  zr::external::Caller m_caller;
};

// One registered operation: the plug-in it belongs to (kept alive by the action), its method and the context
// handed to the method first (not owned).
class ZRExternalFunctionAction {
 public:
  template <class T, class C>
  ZRExternalFunctionAction(std::shared_ptr<T> target, C* context, const ZRExternalMethod<T, C>& method)
      : m_target(std::move(target)),
        m_method(method.method()),
        m_context(context),
        m_caller(method.caller()),
        m_parameterCodes(method.parameterCodes()),
        m_resultCode(method.resultCode()) {}

  const std::shared_ptr<void>& target() const { return m_target; }
  void* context() const { return m_context; }
  const std::string& parameterCodes() const { return m_parameterCodes; }
  char resultCode() const { return m_resultCode; }
  int32_t perform(lua_State* L) const { return m_caller(m_target.get(), m_context, m_method, L); }

 private:
  std::shared_ptr<void> m_target;
  zr::external::AnyMethod m_method;
  void* m_context;
  zr::external::Caller m_caller;
  std::string m_parameterCodes;
  char m_resultCode;
};

// An operation's key: its number or its name (bytes, NUL included). A script's key is read as a number when it
// is one, or a string that converts to one, truncated to 32 bits as an "i" parameter is; so 12, 12.0, 12.7 and
// "12" all find the operation registered under 12, and a name that reads as a number is never found by name.
using ZRExternalFunctionKey = std::variant<int32_t, std::string>;

namespace zr::external {

// A key as a script gives it: a number, or a name read in place on the Lua stack.
struct KeyView {
  bool isName = false;
  int32_t number = 0;
  std::string_view name;
};

// Orders keys (numbers before names) and finds them by view, so a script's name is looked up without a copy.
struct KeyLess {
  using is_transparent = void;
  static KeyView view(const KeyView& key) { return key; }
  static KeyView view(const ZRExternalFunctionKey& key) {
    if (const auto* number = std::get_if<int32_t>(&key)) return {false, *number, {}};
    return {true, 0, std::get<std::string>(key)};
  }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    KeyView x = view(a), y = view(b);
    if (x.isName != y.isName) return y.isName;
    return x.isName ? x.name < y.name : x.number < y.number;
  }
};

}  // namespace zr::external

class ZRExternalFunctionTable {
 public:
  // The table of the Lua state `L` belongs to, created empty on first request. Every thread of one state (the
  // main thread and its coroutines) shares the one table. Tables live until destroyed below.
  static ZRExternalFunctionTable& externalFunctionTableForState(lua_State* L);
  // Forgets the table of L's state, releasing its actions and the plug-ins they kept alive.
  static void destroyExternalFunctionTableForState(lua_State* L);

  // Stores `method` of `target` under `key`, replacing (and releasing) any action stored under an equal key.
  template <class T, class C, class Method>
  void registerTarget(std::shared_ptr<T> target, C* context, Method method, ZRExternalFunctionKey key) {
    store(std::move(key), ZRExternalFunctionAction(std::move(target), context, ZRExternalMethod<T, C>(method)));
  }
  // Registers each (key, method) pair in order, so a key listed twice keeps the later method.
  template <class T, class C>
  void registerTarget(std::shared_ptr<T> target, C* context,
                      std::initializer_list<std::pair<ZRExternalFunctionKey, ZRExternalMethod<T, C>>> actions) {
    for (const auto& [key, method] : actions) store(key, ZRExternalFunctionAction(target, context, method));
  }

  // The script's call, on the stack of `L` (index 1 holds the key, the operation's arguments follow): calls the
  // operation and returns how many results it pushed. A key that is neither a number nor a string, or that
  // nothing is registered under, calls nothing and gives no result.
  int32_t performCall(lua_State* L) const;

 private:
  // A string key found before, by the address of its text: Lua keeps one copy of each text, and the string is held
  // in the registry (under `ref`, from 1 on) so that its address never becomes another text's. An action stays
  // at its address until the table goes (a key registered again replaces it in place).
  struct NameHit {
    const char* text = nullptr;
    const ZRExternalFunctionAction* action = nullptr;
    int ref = 0;
  };

  void store(ZRExternalFunctionKey key, ZRExternalFunctionAction action);
  const ZRExternalFunctionAction* find(lua_State* L) const;
  const ZRExternalFunctionAction* findByKey(lua_State* L, std::string_view name) const;
  void remember(lua_State* L, NameHit& hit, const char* text, const ZRExternalFunctionAction* action) const;
  void forgetNames(lua_State* L);

  std::map<ZRExternalFunctionKey, ZRExternalFunctionAction, zr::external::KeyLess> m_functions;
  // The names scripts call most, found again without comparing texts: a call site passes the same string each time.
  mutable std::array<NameHit, 8> m_nameHits;
};

// The host callback the game view controller stores in the engine state (`callbacks.callExternalFunction`):
// performs the call in the table of the state's Lua state. The engine hands over the Lua thread that made the call,
// so a call from a coroutine reads its arguments from, and leaves its result on, that coroutine's stack.
int32_t callExternalFunction(void* userData, ZR_State* state);
