/*
 * Ties each script environment to a context object and keeps, per thread, a stack of the contexts
 * in use. CreateContext builds one EnvState that the thread's map, the context and wrapped object
 * values share; ReleaseContext clears its env pointer, and that null is how the holders learn that
 * the heap is no longer theirs to touch. Evaluations and global calls push the context, run the
 * environment, pop, and turn the outcome into a wrapped value or an exception object. Extension
 * code is only collected at registration and runs when RunExtensions is called for a context.
 */
#include <windows.h>

#include <map>
#include <memory>
#include <vector>

#include "duktape.h"
#include "v8_bridge.h"
#include "v8_internal.h"

namespace yrq {
namespace v8 {
namespace {

// Renderer thread state: environments by heap, the context stack, extensions.
struct ThreadState {
  // Keyed by raw address. ReleaseContext erases the entry while it still knows env, since the key
  // is lost once the state's pointer is cleared.
  std::map<page::ScriptEnv*, std::shared_ptr<EnvState>> envs;
  // Strong references, so a context stays alive while it is running. Entries may be null: a
  // function call without any context pushes one to keep push and pop paired.
  std::vector<CefRefPtr<CefV8Context>> stack;
};
// Only the pointer is thread_local: in a DLL the runtime frees thread_local objects
// before it runs their destructors, so the state goes in releaseThreadState().
ThreadState*& ThreadSlot() {
  thread_local ThreadState* state = nullptr;
  return state;
}
// Allocates on first use, so a mere lookup such as StateOf is enough to create the state of a
// thread.
ThreadState& Thread() {
  ThreadState*& slot = ThreadSlot();
  if (!slot) slot = new ThreadState;
  return *slot;
}

struct Extension {
  std::wstring name, code;
  CefRefPtr<CefV8Handler> handler;
};
// One list for the process, not per thread, built on first use so that registration needs no
// context or environment.
std::vector<Extension>& Extensions() {
  static std::vector<Extension> list;
  return list;
}

// A snapshot of one error: it owns copies of its texts and never touches the heap, so it stays
// readable after the context is released. Only the line is known, hence the zero positions.
class V8ExceptionImpl : public CefV8Exception {
 public:
  V8ExceptionImpl(std::wstring message, std::wstring source, int line)
      : message_(std::move(message)), source_(std::move(source)), line_(line) {}
  CefString GetMessage() override { return message_; }
  CefString GetSourceLine() override { return CefString(); }
  CefString GetScriptResourceName() override { return source_; }
  int GetLineNumber() override { return line_; }
  int GetStartPosition() override { return 0; }
  int GetEndPosition() override { return 0; }
  int GetStartColumn() override { return 0; }
  int GetEndColumn() override { return 0; }

 private:
  std::wstring message_, source_;
  int line_;
  IMPLEMENT_REFCOUNTING(V8ExceptionImpl);
};

// Holds no heap reference of its own. Whether it is valid is read from the shared state, so it
// turns invalid the moment ReleaseContext clears env, whoever still holds it.
class V8ContextImpl : public CefV8Context {
 public:
  explicit V8ContextImpl(std::shared_ptr<EnvState> state) : state_(std::move(state)) {}
  // The state outlives the context when values do; it must not point at a dead one.
  ~V8ContextImpl() override {
    if (state_->context == this) state_->context = nullptr;
  }

  std::shared_ptr<EnvState> state() const { return state_; }

  CefRefPtr<CefTaskRunner> GetTaskRunner() override { return nullptr; }
  bool IsValid() override { return state_->env != nullptr; }
  CefRefPtr<CefBrowser> GetBrowser() override { return state_->browser; }
  CefRefPtr<CefFrame> GetFrame() override { return state_->frame; }
  CefRefPtr<CefV8Value> GetGlobal() override {
    if (!IsValid()) return nullptr;
    duk_context* ctx = state_->env->ctx();
    duk_push_global_object(ctx);
    // Wrap retains the object itself, so the pop that follows only rebalances the stack and does
    // not drop the global.
    CefRefPtr<CefV8Value> g = Wrap(state_, -1);
    duk_pop(ctx);
    return g;
  }
  bool Enter() override {
    if (!IsValid()) return false;
    PushContext(this);
    return true;
  }
  bool Exit() override {
    auto& stack = Thread().stack;
    // Only the top context can leave. With A entered and then B, A->Exit() returns false and
    // changes nothing until B has exited.
    if (stack.empty() || stack.back().get() != this) return false;
    stack.pop_back();
    return true;
  }
  bool IsSame(CefRefPtr<CefV8Context> that) override {
    auto* other = static_cast<V8ContextImpl*>(that.get());
    // Compares the shared states, not the objects; the cast relies on every context being a
    // V8ContextImpl.
    return other && other->state_ == state_;
  }
  bool Eval(const CefString& code, CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) override {
    retval = nullptr;
    exception = nullptr;
    if (!IsValid()) return false;
    page::ScriptError error;
    PushContext(this);
    // A successful evaluation leaves its result on the Duktape stack, where it is wrapped at -1
    // and popped below. The failure path pops nothing, so it counts on Evaluate leaving nothing
    // behind.
    bool ok = state_->env->Evaluate(code.ToWString(), std::wstring(), 1, true, &error);
    PopContext();
    if (!ok) {
      exception = new V8ExceptionImpl(error.message, error.source, error.line);
      return false;
    }
    retval = Wrap(state_, -1);
    duk_pop(state_->env->ctx());
    return true;
  }
  bool CallGlobalFunction(const CefString& name, const CefString& text1, const CefString& text2, const CefString& text3,
                          bool flag, CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) override {
    retval = nullptr;
    exception = nullptr;
    // An empty text is refused just like an empty name, so the page function is never called with
    // an empty string in its first three arguments.
    if (!IsValid() || name.empty() || text1.empty() || text2.empty() || text3.empty()) return false;
    page::ScriptEnv* env = state_->env;
    duk_context* ctx = env->ctx();
    // The stack goes from (global) to (global, name) to (global, function), since the lookup
    // replaces the key by the value. The swap then gives (function, global), the order Call
    // expects ahead of the arguments.
    duk_push_global_object(ctx);
    env->PushWide(name.ToWString());
    duk_get_prop(ctx, -2);  // a plain data read of the global; getters are the page's business
    if (!duk_is_function(ctx, -1)) {
      duk_pop_2(ctx);
      return false;
    }
    duk_swap_top(ctx, -2);  // function, this = global
    env->PushWide(text1.ToWString());
    env->PushWide(text2.ToWString());
    env->PushWide(text3.ToWString());
    duk_push_boolean(ctx, flag);
    page::ScriptError error;
    PushContext(this);
    // Four arguments: three texts and the flag; the function and its this are not counted. On
    // success one result stands in place of them all, so a single pop clears the stack.
    bool ok = env->Call(4, &error);
    PopContext();
    if (!ok) {
      exception = new V8ExceptionImpl(error.message, error.source, error.line);
      return false;
    }
    retval = Wrap(state_, -1);
    duk_pop(ctx);
    return true;
  }

 private:
  std::shared_ptr<EnvState> state_;
  IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

class V8StackFrameImpl : public CefV8StackFrame {
 public:
  V8StackFrameImpl(std::wstring script, std::wstring function, int line)
      : script_(std::move(script)), function_(std::move(function)), line_(line) {}
  bool IsValid() override { return true; }
  CefString GetScriptName() override { return script_; }
  CefString GetScriptNameOrSourceURL() override { return script_; }
  CefString GetFunctionName() override { return function_; }
  int GetLineNumber() override { return line_; }
  int GetColumn() override { return 0; }
  bool IsEval() override { return false; }
  bool IsConstructor() override { return false; }

 private:
  std::wstring script_, function_;
  int line_;
  IMPLEMENT_REFCOUNTING(V8StackFrameImpl);
};

class V8StackTraceImpl : public CefV8StackTrace {
 public:
  bool IsValid() override { return true; }
  int GetFrameCount() override { return static_cast<int>(frames_.size()); }
  CefRefPtr<CefV8StackFrame> GetFrame(int index) override {
    return index >= 0 && index < GetFrameCount() ? frames_[index] : nullptr;
  }
  std::vector<CefRefPtr<CefV8StackFrame>> frames_;
  IMPLEMENT_REFCOUNTING(V8StackTraceImpl);
};

}  // namespace

// A thread that never used scripts has a null slot, and deleting null does nothing.
void releaseThreadState() {
  ThreadState* state = ThreadSlot();
  ThreadSlot() = nullptr;  // what the destructors below still ask for is made anew
  delete state;
}

// Gives null once the context was released. Native callbacks come in with only a Duktape context
// and find their state through this lookup.
std::shared_ptr<EnvState> StateOf(page::ScriptEnv* env) {
  auto& envs = Thread().envs;
  auto it = envs.find(env);
  return it == envs.end() ? nullptr : it->second;
}

// Searches from the innermost entry outwards and skips null ones. ReleaseContext does not touch
// the stack, so the state found may have a null env; callers have to check it.
std::shared_ptr<EnvState> CurrentState() {
  auto& stack = Thread().stack;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (*it) return static_cast<V8ContextImpl*>(it->get())->state();
  }
  return nullptr;
}

void PushContext(CefRefPtr<CefV8Context> context) { Thread().stack.push_back(context); }
// Drops the top entry without checking whose it is, so each call must match one PushContext, and
// an Enter made in between needs its Exit first.
void PopContext() {
  auto& stack = Thread().stack;
  if (!stack.empty()) stack.pop_back();
}

CefRefPtr<CefV8Context> CreateContext(page::ScriptEnv* env, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  auto state = std::make_shared<EnvState>();
  state->env = env;
  state->thread = GetCurrentThreadId();
  state->browser = browser;
  state->frame = frame;
  CefRefPtr<V8ContextImpl> context = new V8ContextImpl(state);
  // A plain pointer, because the context already owns the state: a counted one would form a cycle
  // and neither would be freed.
  state->context = context.get();
  Thread().envs[env] = state;
  return context;
}

void ReleaseContext(CefRefPtr<CefV8Context> context) {
  auto* impl = static_cast<V8ContextImpl*>(context.get());
  if (!impl) return;
  std::shared_ptr<EnvState> state = impl->state();
  // The map's reference goes here; the local one keeps the state alive to the end of the function.
  if (state->env) Thread().envs.erase(state->env);
  state->env = nullptr;
  state->context = nullptr;
  // Handlers and accessors may hold values of this context: drop them after the fact.
  std::map<int, CefRefPtr<CefV8Handler>> handlers;
  // Swapped into locals, the members are already empty when the handlers' destructors run on
  // return. Values dropped by those destructors see a null env and leave the heap alone.
  std::map<int, CefRefPtr<CefV8Accessor>> accessors;
  handlers.swap(state->handlers);
  accessors.swap(state->accessors);
}

CefRefPtr<CefV8Context> ContextOf(page::ScriptEnv* env) {
  auto state = StateOf(env);
  return state ? state->context : nullptr;
}

void RunExtensions(CefRefPtr<CefV8Context> context) {
  // Runs in registration order. An extension that throws does not stop the next one, since Eval
  // reports the error through its result instead of letting it out.
  for (const Extension& e : Extensions()) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    context->Eval(e.code, result, exception);
  }
}

CefRefPtr<CefV8Exception> MakeException(const std::wstring& message, const std::wstring& source, int line) {
  return new V8ExceptionImpl(message, source, line);
}

}  // namespace v8
}  // namespace yrq

CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  auto& stack = yrq::v8::Thread().stack;
  // Same walk as CurrentState: a null entry on top lets the context beneath it show through.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    if (*it) return *it;
  }
  return nullptr;
}

// There is one stack for both notions, so entered and current give the same answer.
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() { return GetCurrentContext(); }

bool CefV8Context::InContext() { return GetCurrentContext().get() != nullptr; }

// Returns an empty trace, never null, when no usable context is current.
CefRefPtr<CefV8StackTrace> CefV8StackTrace::GetCurrent(int frame_limit) {
  CefRefPtr<yrq::v8::V8StackTraceImpl> trace = new yrq::v8::V8StackTraceImpl();
  auto state = yrq::v8::CurrentState();
  if (!state || !state->env) return trace;
  duk_context* ctx = state->env->ctx();
  // Level -1 is the innermost call and lower numbers lead to its callers. The limit counts stored
  // frames, not levels, because entries without a script name are skipped.
  for (int level = -1; static_cast<int>(trace->frames_.size()) < frame_limit; --level) {
    duk_inspect_callstack_entry(ctx, level);
    if (duk_is_undefined(ctx, -1)) {
      duk_pop(ctx);
      break;
    }
    int line = duk_get_prop_string(ctx, -1, "lineNumber") ? duk_to_int(ctx, -1) : 0;
    // The property read pushes a value even when it finds nothing, undefined then, so the pop is
    // unconditional here and below.
    duk_pop(ctx);
    std::wstring script, function;
    if (duk_get_prop_string(ctx, -1, "function")) {
      if (duk_get_prop_string(ctx, -1, "fileName")) script = state->env->ToWide(-1);
      duk_pop(ctx);
      if (duk_get_prop_string(ctx, -1, "name")) function = state->env->ToWide(-1);
      duk_pop(ctx);
    }
    // Removes the function value and the call stack entry, which leaves the stack as it was before
    // this level.
    duk_pop_2(ctx);
    if (!script.empty()) trace->frames_.push_back(new yrq::v8::V8StackFrameImpl(script, function, line));
  }
  return trace;
}

bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                          CefRefPtr<CefV8Handler> handler) {
  // Only stores the code. Contexts for which RunExtensions has already run do not get it, and a
  // name registered twice gives two entries.
  if (javascript_code.empty()) return false;
  yrq::v8::Extensions().push_back({extension_name.ToWString(), javascript_code.ToWString(), handler});
  return true;
}
