// One Duktape heap per frame: the frame's global environment with the page globals
// (window, document, location, history, console, timers, dialogs). Lives on the
// renderer thread with its Document; every call here must come from that thread.
// Natives may call out to the host and be re-entered (a nested evaluation on the same
// heap) before they return; Duktape allows that as long as each level balances its stack.
#pragma once

#include <cstdint>
#include <string>

#include "page_host.h"

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace yrq {
namespace page {

class Document;

class ScriptEnv {
 public:
  explicit ScriptEnv(Document* doc);
  ~ScriptEnv();
  ScriptEnv(const ScriptEnv&) = delete;
  ScriptEnv& operator=(const ScriptEnv&) = delete;

  duk_context* ctx() const { return ctx_; }
  Document* document() const { return doc_; }
  static ScriptEnv* From(duk_context* ctx);

  // Compiles and runs code in the global scope. On success the result is left on the
  // stack when keep_result is set; on failure nothing is left and *error is filled.
  bool Evaluate(const std::wstring& code, const std::wstring& url, int line, bool keep_result, ScriptError* error);

  // Calls the function at func_index (with this and nargs arguments above it, as for
  // duk_pcall_method); leaves the result or fills *error and leaves nothing.
  bool Call(int nargs, ScriptError* error);

  // Fills *error from the error value on top of the stack and pops it.
  void TakeError(ScriptError* error);

  // Reports an error to the host as uncaught.
  void ReportUncaught(const ScriptError& error);

  // Events and timers, run through the page's own dispatch code; errors in listeners
  // go to ReportUncaught. Answers false when a listener called preventDefault.
  bool DispatchEvent(int node_id, const char* type, const std::string& init_json);
  bool DispatchWindowEvent(const char* type, const std::string& init_json);
  void FireTimer(int timer_id);

  // References that keep script values alive from C++ (the binding layer uses these).
  int Retain(int index);
  void PushRetained(int ref);
  void Release(int ref);

  std::wstring ToWide(int index);
  void PushWide(const std::wstring& s);

 private:
  void InstallGlobals();
  void PushHook(const char* hook);
  bool RunHook(int nargs);

  Document* doc_;
  duk_context* ctx_ = nullptr;
  int next_ref_ = 1;
};

}  // namespace page
}  // namespace yrq
