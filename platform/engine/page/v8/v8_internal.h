// Script values and contexts over Duktape. Renderer thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script_env.h"
#include "yrq_v8.h"

namespace yrq {
namespace v8 {

// What the binding keeps per environment; outlives the environment when values do.
struct EnvState {
  page::ScriptEnv* env = nullptr;  // null once the context was released
  unsigned long thread = 0;        // the renderer thread that owns the heap
  CefRefPtr<CefBrowser> browser;
  CefRefPtr<CefFrame> frame;
  CefV8Context* context = nullptr;  // weak: the frame owns the context
  std::map<int, CefRefPtr<CefV8Handler>> handlers;
  std::map<int, CefRefPtr<CefV8Accessor>> accessors;
  int next_id = 1;
};

std::shared_ptr<EnvState> StateOf(page::ScriptEnv* env);
std::shared_ptr<EnvState> CurrentState();

// Wraps the value at index (no stack change).
CefRefPtr<CefV8Value> Wrap(const std::shared_ptr<EnvState>& state, int index);
// Pushes a value into state's heap; values of another heap or invalid ones push undefined.
void Push(const std::shared_ptr<EnvState>& state, CefRefPtr<CefV8Value> value);

// The context stack of this thread: Enter/Exit, evaluations and handler calls.
void PushContext(CefRefPtr<CefV8Context> context);
void PopContext();
// Frees this thread's script state; the thread's last call into scripts.
void releaseThreadState();

}  // namespace v8
}  // namespace yrq
