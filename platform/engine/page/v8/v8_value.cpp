/*
 * Represents script values as C++ objects and carries them between host code and the Duktape heap.
 * Wrap copies a primitive out, but holds an object through a retained reference that every access
 * pushes again; Push goes the other way. Property operations run under Safe, so a script error
 * becomes a false or null result. Functions and accessor objects made by the host carry a number
 * in a hidden property, by which the native callbacks find the handler in the shared EnvState.
 * Once env is null, object values are dead while primitives go on working.
 */
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "duktape.h"
#include "html_parser.h"
#include "v8_bridge.h"
#include "v8_internal.h"

namespace yrq {
namespace v8 {

// The leading 0xFF byte makes a Duktape hidden symbol, which page code cannot spell and key
// enumeration leaves out. The literal is split so that the hex escape ends after ff whatever
// letter follows.
const char kHandlerKey[] =
    "\xff"
    "yrqHandler";
// Kept apart from the visible name property, so a handler gets the name the function was created
// with even if a script redefines the visible one.
const char kNameKey[] =
    "\xff"
    "yrqName";
const char kAccessorKey[] =
    "\xff"
    "yrqAccessor";

namespace {

std::string Utf8(const CefString& s) { return page::EncodeUtf8(s.ToWString()); }

// Runs body under duk_safe_call, so that a script error thrown by a getter, a proxy or
// a non-configurable property ends in false here instead of unwinding C++ frames. The
// body may only make Duktape calls: nothing with a destructor may be live when it throws.
// The safe function shares the caller's stack frame, so the body gets the index of
// its first argument.
bool Safe(duk_context* ctx, int nargs, int nrets, const std::function<void(duk_context*, duk_idx_t)>& body) {
  struct Holder {
    const std::function<void(duk_context*, duk_idx_t)>* body;
    int nargs;
  } holder{&body, nargs};
  // On success and on failure alike, nargs values are replaced by nrets; after an error that is
  // the error object. Callers can therefore pop one value without looking at the outcome.
  duk_int_t rc = duk_safe_call(
      ctx,
      [](duk_context* c, void* udata) -> duk_ret_t {
        // With seven values on the stack and two arguments, the body gets index 5 for the first
        // argument and finds the second at 6.
        auto* h = static_cast<Holder*>(udata);
        (*h->body)(c, duk_get_top(c) - h->nargs);
        // The topmost value is the result. A body that pushes nothing thereby returns its last
        // argument, which the caller pops like any other result.
        return 1;
      },
      &holder, nargs, nrets);
  return rc == DUK_EXEC_SUCCESS;
}

// One class for all kinds: kind_ decides which of the fields counts. Primitives carry their value
// and need no environment; objects carry the shared state and a reference into its heap.
class V8ValueImpl : public CefV8Value {
 public:
  enum class Kind { Undefined, Null, Bool, Number, String, Object };

  V8ValueImpl(Kind kind) : kind_(kind) {}
  // A value dropped off the renderer thread keeps its slot until the heap goes: the
  // heap is not to be touched from there.
  ~V8ValueImpl() override {
    // Primitives have no state, a ref_ of 0 means nothing was retained, and a null env means the
    // heap must not be touched any more.
    if (state_ && state_->env && ref_ && GetCurrentThreadId() == state_->thread) state_->env->Release(ref_);
  }

  // Takes a reference to the object at index.
  void Hold(const std::shared_ptr<EnvState>& state, int index) {
    state_ = state;
    ref_ = state->env->Retain(index);
    duk_context* ctx = state->env->ctx();
    is_array_ = duk_is_array(ctx, index) != 0;
    is_function_ = duk_is_function(ctx, index) != 0;
  }

  Kind kind_;
  bool bool_ = false;
  double number_ = 0;
  std::wstring string_;
  std::shared_ptr<EnvState> state_;
  int ref_ = 0;
  bool is_array_ = false, is_function_ = false;
  bool user_created_ = false;  // made through a CefV8Value::Create function

  // Primitives are always live; an object lives as long as its environment is attached.
  bool Live() const { return kind_ != Kind::Object || (state_ && state_->env); }
  duk_context* Ctx() const { return state_ && state_->env ? state_->env->ctx() : nullptr; }
  // Pushes the object; callers have checked Live().
  void PushSelf() const { state_->env->PushRetained(ref_); }

  bool IsValid() override { return Live(); }
  bool IsUndefined() override { return kind_ == Kind::Undefined; }
  bool IsNull() override { return kind_ == Kind::Null; }
  bool IsBool() override { return kind_ == Kind::Bool; }
  // Goes by the value, not by how it was made: 3.0 is an int, 3.5 is not. NaN fails because it is
  // not equal to itself, and infinities fail the range test.
  bool IsInt() override {
    return kind_ == Kind::Number && std::floor(number_) == number_ && number_ >= INT32_MIN && number_ <= INT32_MAX;
  }
  // Overlaps with IsInt: 5 is both, 3000000000 is only unsigned, -1 only signed.
  bool IsUInt() override {
    return kind_ == Kind::Number && std::floor(number_) == number_ && number_ >= 0 && number_ <= UINT32_MAX;
  }
  // Every number is a double too, integer-valued ones included.
  bool IsDouble() override { return kind_ == Kind::Number; }
  // Goes by the prototype chain, so an object made with Object.create(Date.prototype) passes too
  // although it holds no time value.
  bool IsDate() override {
    if (kind_ != Kind::Object || !Live()) return false;
    duk_context* ctx = Ctx();
    PushSelf();
    duk_get_global_string(ctx, "Date");
    bool is = duk_instanceof(ctx, -2, -1) != 0;
    duk_pop_2(ctx);
    return is;
  }
  bool IsString() override { return kind_ == Kind::String; }
  bool IsObject() override { return kind_ == Kind::Object; }
  bool IsArray() override { return kind_ == Kind::Object && is_array_; }
  bool IsFunction() override { return kind_ == Kind::Object && is_function_; }
  // Primitives compare by value, and NaN is therefore not the same as NaN. Objects compare by
  // identity, since two wrappers of one script object are different C++ objects.
  bool IsSame(CefRefPtr<CefV8Value> that) override {
    auto* other = static_cast<V8ValueImpl*>(that.get());
    if (!other || other->kind_ != kind_) return false;
    switch (kind_) {
      case Kind::Undefined:
      case Kind::Null:
        return true;
      case Kind::Bool:
        return bool_ == other->bool_;
      case Kind::Number:
        return number_ == other->number_;
      case Kind::String:
        return string_ == other->string_;
      case Kind::Object: {
        // Both objects must be in the same heap, because they are pushed on one stack for the
        // comparison.
        if (!Live() || !other->Live() || state_ != other->state_) return false;
        duk_context* ctx = Ctx();
        PushSelf();
        other->PushSelf();
        bool same = duk_strict_equals(ctx, -1, -2) != 0;
        duk_pop_2(ctx);
        return same;
      }
    }
    return false;
  }

  // Getters of another type give zero or empty, as the engine's do.
  bool GetBoolValue() override { return kind_ == Kind::Bool && bool_; }
  int32 GetIntValue() override {
    if (kind_ != Kind::Number || !std::isfinite(number_)) return 0;
    // Wraps modulo 2^32 as script integer conversion does. 4294967295 becomes -1; -1.5 is cut to
    // -1, raised to 4294967295 by the next line and comes out as -1 again. NaN and infinities have
    // already given 0.
    double t = std::fmod(std::trunc(number_), 4294967296.0);
    if (t < 0) t += 4294967296.0;
    return static_cast<int32>(static_cast<uint32_t>(t));
  }
  // The cast back undoes the signed wrap: 3000000000 passes through as -1294967296 and returns as
  // 3000000000.
  uint32 GetUIntValue() override { return static_cast<uint32>(GetIntValue()); }
  double GetDoubleValue() override { return kind_ == Kind::Number ? number_ : 0.0; }
  CefTime GetDateValue() override {
    CefTime t;
    if (!IsDate()) return t;
    duk_context* ctx = Ctx();
    PushSelf();
    double ms = 0;
    // getTime throws for an object that only inherits from Date.prototype; ms then stays 0 and the
    // result is the start of 1970.
    Safe(ctx, 1, 1, [&ms](duk_context* c, duk_idx_t b) {
      duk_push_string(c, "getTime");
      duk_call_prop(c, b, 0);
      ms = duk_get_number(c, -1);
    });
    duk_pop(ctx);
    int64_t total = static_cast<int64_t>(ms);
    int64_t days = total / 86400000, rem = total % 86400000;
    // Division truncates towards zero, so times before 1970 need a borrow. For -1 ms, days is 0
    // and rem is -1; they become -1 and 86399999, the last millisecond of 31 December 1969.
    if (rem < 0) {
      rem += 86400000;
      --days;
    }
    // Civil date from days since 1970 (proleptic Gregorian).
    int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
    // Years are counted from March, which puts the leap day at the end, in eras of 400 years or
    // 146097 days. For days = 0, z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which
    // gives day 1 and month 1.
    int64_t doe = z - era * 146097, yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    t.day_of_month = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, hence the added one: 369 + 1600
    // + 1 = 1970.
    t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
    // Sunday is 0. Day 0 gives 11 % 7 = 4, a Thursday; day -1 gives 10 % 7 = 3. The remainder can
    // be as low as -6, and adding 11 instead of 4 keeps the sum positive.
    t.day_of_week = static_cast<int>(((days % 7) + 11) % 7);
    t.hour = static_cast<int>(rem / 3600000);
    t.minute = static_cast<int>(rem / 60000 % 60);
    t.second = static_cast<int>(rem / 1000 % 60);
    t.millisecond = static_cast<int>(rem % 1000);
    return t;
  }
  CefString GetStringValue() override { return kind_ == Kind::String ? CefString(string_) : CefString(); }

  bool IsUserCreated() override { return user_created_; }
  bool HasException() override { return exception_.get() != nullptr; }
  CefRefPtr<CefV8Exception> GetException() override { return exception_; }
  bool ClearException() override {
    exception_ = nullptr;
    return true;
  }
  bool WillRethrowExceptions() override { return rethrow_; }
  bool SetRethrowExceptions(bool rethrow) override {
    rethrow_ = rethrow;
    return true;
  }

  // Inherited properties count, as with the in operator.
  bool HasValue(const CefString& key) override {
    if (kind_ != Kind::Object || !Live()) return false;
    duk_context* ctx = Ctx();
    // Built outside the body: a throw in there would skip its destructor.
    std::string k = Utf8(key);
    bool has = false;
    PushSelf();
    bool ok = Safe(ctx, 1, 1,
                   [&](duk_context* c, duk_idx_t b) { has = duk_has_prop_lstring(c, b, k.data(), k.size()) != 0; });
    duk_pop(ctx);
    return ok && has;
  }
  bool HasValue(int index) override {
    // Duktape takes the index as unsigned, so -1 would otherwise ask for element 4294967295.
    if (kind_ != Kind::Object || !Live() || index < 0) return false;
    duk_context* ctx = Ctx();
    bool has = false;
    PushSelf();
    bool ok = Safe(ctx, 1, 1, [&](duk_context* c, duk_idx_t b) { has = duk_has_prop_index(c, b, index) != 0; });
    duk_pop(ctx);
    return ok && has;
  }
  // Deleting a key that does not exist counts as done. A property that is not configurable throws
  // inside the body, which comes out as false.
  bool DeleteValue(const CefString& key) override {
    if (kind_ != Kind::Object || !Live()) return false;
    duk_context* ctx = Ctx();
    std::string k = Utf8(key);
    bool done = false;
    PushSelf();
    bool ok = Safe(ctx, 1, 1,
                   [&](duk_context* c, duk_idx_t b) { done = duk_del_prop_lstring(c, b, k.data(), k.size()) != 0; });
    duk_pop(ctx);
    return ok && done;
  }
  bool DeleteValue(int index) override {
    if (kind_ != Kind::Object || !Live() || index < 0) return false;
    duk_context* ctx = Ctx();
    bool done = false;
    PushSelf();
    bool ok = Safe(ctx, 1, 1, [&](duk_context* c, duk_idx_t b) { done = duk_del_prop_index(c, b, index) != 0; });
    duk_pop(ctx);
    return ok && done;
  }
  // A missing property gives a value of kind Undefined. Null means that the object is dead, this
  // is no object, or a getter threw.
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override {
    if (kind_ != Kind::Object || !Live()) return nullptr;
    duk_context* ctx = Ctx();
    std::string k = Utf8(key);
    PushSelf();
    bool ok = Safe(ctx, 1, 1, [&](duk_context* c, duk_idx_t b) { duk_get_prop_lstring(c, b, k.data(), k.size()); });
    CefRefPtr<CefV8Value> out = ok ? Wrap(state_, -1) : nullptr;
    duk_pop(ctx);
    return out;
  }
  CefRefPtr<CefV8Value> GetValue(int index) override {
    if (kind_ != Kind::Object || !Live() || index < 0) return nullptr;
    duk_context* ctx = Ctx();
    PushSelf();
    bool ok = Safe(ctx, 1, 1, [&](duk_context* c, duk_idx_t b) { duk_get_prop_index(c, b, index); });
    CefRefPtr<CefV8Value> out = ok ? Wrap(state_, -1) : nullptr;
    duk_pop(ctx);
    return out;
  }
  // Defines the property instead of assigning to it, so a setter on the object or its prototypes
  // does not run.
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) override {
    if (kind_ != Kind::Object || !Live() || !value) return false;
    duk_context* ctx = Ctx();
    std::string k = Utf8(key);
    PushSelf();
    Push(state_, value);
    // The HAVE bits say that all three attributes are given, so a bit left out below means false,
    // not unchanged. READONLY alone yields a property that is not writable but still enumerable
    // and configurable.
    duk_uint_t flags = DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | DUK_DEFPROP_HAVE_ENUMERABLE |
                       DUK_DEFPROP_HAVE_CONFIGURABLE;
    if (!(attribute & V8_PROPERTY_ATTRIBUTE_READONLY)) flags |= DUK_DEFPROP_WRITABLE;
    if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM)) flags |= DUK_DEFPROP_ENUMERABLE;
    if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE)) flags |= DUK_DEFPROP_CONFIGURABLE;
    bool ok = Safe(ctx, 2, 1, [&](duk_context* c, duk_idx_t b) {
      duk_push_lstring(c, k.data(), k.size());
      // The object is at b and the value at b + 1. The definition takes key and value from the top
      // in that order, hence the copy of the value above the key.
      duk_dup(c, b + 1);
      duk_def_prop(c, b, flags);
    });
    duk_pop(ctx);
    return ok;
  }
  // Unlike the keyed form this is an ordinary assignment: setters and proxies run, and an error
  // they throw gives false.
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override {
    if (kind_ != Kind::Object || !Live() || !value || index < 0) return false;
    duk_context* ctx = Ctx();
    PushSelf();
    Push(state_, value);
    bool ok = Safe(ctx, 2, 1, [&](duk_context* c, duk_idx_t b) {
      duk_dup(c, b + 1);
      duk_put_prop_index(c, b, index);
    });
    duk_pop(ctx);
    return ok;
  }
  bool SetValue(const CefString& key, AccessControl, PropertyAttribute attribute) override;
  bool GetKeys(std::vector<CefString>& keys) override {
    if (kind_ != Kind::Object || !Live()) return false;
    duk_context* ctx = Ctx();
    // Collected here first, so the caller's list gets nothing if the enumeration fails half way.
    // On success the keys are appended; the list is not cleared.
    std::vector<std::string> found;
    PushSelf();
    bool ok = Safe(ctx, 1, 1, [&](duk_context* c, duk_idx_t b) {
      // Own enumerable keys only. Array elements appear as strings such as "0", and the hidden
      // bookkeeping properties are left out.
      duk_enum(c, b, DUK_ENUM_OWN_PROPERTIES_ONLY);
      while (duk_next(c, -1, 0)) {
        duk_size_t n = 0;
        const char* s = duk_to_lstring(c, -1, &n);
        found.emplace_back(s, n);
        duk_pop(c);
      }
      // Removes the enumerator, so the object itself is on top again as the one result Safe hands
      // back.
      duk_pop(c);
    });
    duk_pop(ctx);
    if (!ok) return false;
    for (const auto& s : found) keys.push_back(CefString(page::DecodeUtf8(s)));
    return true;
  }
  bool SetUserData(CefRefPtr<CefBase> data) override {
    if (kind_ != Kind::Object) return false;
    // Belongs to this wrapper, not to the script object. Wrap makes a new wrapper each time, and
    // that one starts without user data.
    user_data_ = data;
    return true;
  }
  CefRefPtr<CefBase> GetUserData() override { return user_data_; }
  int GetExternallyAllocatedMemory() override { return external_; }
  // A running total kept on the wrapper: +100 and then -40 returns 60. The heap is not told.
  int AdjustExternallyAllocatedMemory(int change) override { return external_ += change; }

  int GetArrayLength() override {
    if (!IsArray() || !Live()) return 0;
    duk_context* ctx = Ctx();
    PushSelf();
    int n = static_cast<int>(duk_get_length(ctx, -1));
    duk_pop(ctx);
    return n;
  }
  CefString GetFunctionName() override {
    if (!IsFunction() || !Live()) return CefString();
    duk_context* ctx = Ctx();
    PushSelf();
    std::wstring name;
    // If the hidden name is missing, the undefined it left is popped before the visible name is
    // read. Either way one value lies above the function, which the shared double pop relies on.
    if (duk_get_prop_string(ctx, -1, kNameKey) || (duk_pop(ctx), duk_get_prop_string(ctx, -1, "name"))) {
      name = state_->env->ToWide(-1);
    }
    duk_pop_2(ctx);
    return name;
  }
  CefRefPtr<CefV8Handler> GetFunctionHandler() override {
    if (!IsFunction() || !Live()) return nullptr;
    duk_context* ctx = Ctx();
    PushSelf();
    CefRefPtr<CefV8Handler> h;
    // Functions written in script have no such property and therefore give null.
    if (duk_get_prop_string(ctx, -1, kHandlerKey)) {
      auto it = state_->handlers.find(duk_get_int(ctx, -1));
      if (it != state_->handlers.end()) h = it->second;
    }
    duk_pop_2(ctx);
    return h;
  }
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& args) override {
    return ExecuteFunctionWithContext(CefV8Context::GetCurrentContext(), object, args);
  }
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& args) override {
    // Cleared first, so that after a null result GetException tells a call that failed from one
    // that was refused before it ran: only the former sets it.
    exception_ = nullptr;
    if (!IsFunction() || !Live()) return nullptr;
    // A null context is accepted and replaced below; a released one is refused.
    if (context && !context->IsValid()) return nullptr;
    duk_context* ctx = Ctx();
    // The context only decides what counts as current during the call; the function runs in its
    // own environment regardless. A null is pushed as a last resort, so that PopContext still has
    // its own entry to remove.
    if (context)
      PushContext(context);
    else if (state_->context)
      PushContext(state_->context);
    else
      PushContext(nullptr);
    PushSelf();
    // Anything but an object as this becomes undefined. Arguments that are objects of another heap
    // become undefined in Push, so the argument count stays right.
    if (object && object->IsObject())
      Push(state_, object);
    else
      duk_push_undefined(ctx);
    for (const auto& a : args) Push(state_, a);
    page::ScriptError error;
    bool ok = state_->env->Call(static_cast<int>(args.size()), &error);
    PopContext();
    if (!ok) {
      exception_ = MakeException(error.message, error.source, error.line);
      return nullptr;
    }
    CefRefPtr<CefV8Value> out = Wrap(state_, -1);
    duk_pop(ctx);
    return out;
  }

 private:
  CefRefPtr<CefV8Exception> exception_;
  bool rethrow_ = false;
  CefRefPtr<CefBase> user_data_;
  int external_ = 0;

  IMPLEMENT_REFCOUNTING(V8ValueImpl);
};

// ---- natives behind functions and accessors ----

// Leaves the result (1) or an error object (-1) on the stack; everything with a
// destructor is gone before the caller throws.
int CallHandler(duk_context* ctx) {
  auto state = StateOf(page::ScriptEnv::From(ctx));
  // Returning 0 from a native function gives the script undefined.
  if (!state || !state->env) return 0;
  // Has to be read before anything is pushed, since the arguments are all that is on the stack on
  // entry.
  duk_idx_t nargs = duk_get_top(ctx);
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, kHandlerKey);
  int id = duk_get_int(ctx, -1);
  duk_pop(ctx);
  duk_get_prop_string(ctx, -1, kNameKey);
  std::wstring name = state->env->ToWide(-1);
  // Pops the name and the function, so only the arguments remain and their indexes 0 to nargs - 1
  // hold.
  duk_pop_2(ctx);
  auto it = state->handlers.find(id);
  if (it == state->handlers.end()) return 0;
  // A reference of its own: the handler may cause the context to be released, which empties the
  // map while Execute is still running.
  CefRefPtr<CefV8Handler> handler = it->second;
  CefV8ValueList args;
  for (duk_idx_t i = 0; i < nargs; ++i) args.push_back(Wrap(state, i));
  duk_push_this(ctx);
  CefRefPtr<CefV8Value> self = Wrap(state, -1);
  duk_pop(ctx);
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  PushContext(state->context);
  // The handler may block and be re-entered on this thread (a nested evaluation).
  bool handled = handler->Execute(name, self, args, retval, exception);
  PopContext();
  // An exception text wins over a return value, even when the handler reports the call as handled.
  if (!exception.empty()) {
    std::string msg = Utf8(exception);
    // Passed through "%s" so that percent signs in the message are not taken for format
    // directives. The heap gets its own copy before msg is destroyed.
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", msg.c_str());
    return -1;
  }
  if (handled && retval)
    Push(state, retval);
  else
    duk_push_undefined(ctx);
  return 1;
}

duk_ret_t FunctionNative(duk_context* ctx) {
  int r = CallHandler(ctx);
  // duk_throw takes the error object from the top of the stack and does not return. Only plain
  // integers and pointers are live here, so there is nothing to destroy.
  if (r < 0) return duk_throw(ctx);
  return r;
}

// Getter: (key), setter: (value, key); this is the object that holds the accessor.
int CallAccessor(duk_context* ctx, bool set) {
  auto state = StateOf(page::ScriptEnv::From(ctx));
  if (!state || !state->env) return 0;
  // Duktape hands accessor functions the property key as an extra argument, which is how one pair
  // of natives can serve every key.
  std::wstring key = state->env->ToWide(set ? 1 : 0);
  duk_push_this(ctx);
  CefRefPtr<CefV8Value> self = Wrap(state, -1);
  // Numbers start at 1, so 0 finds no accessor and the access ends in undefined.
  int id = duk_get_prop_string(ctx, -1, kAccessorKey) ? duk_get_int(ctx, -1) : 0;
  bool readonly = false;
  duk_pop(ctx);
  if (set) {
    // Read-only accessor properties drop writes, as the engine does.
    duk_get_prop_string(ctx, -1,
                        (std::string("\xff"
                                     "ro:") +
                         page::EncodeUtf8(key))
                            .c_str());
    readonly = duk_to_boolean(ctx, -1) != 0;
    duk_pop(ctx);
  }
  duk_pop(ctx);
  auto it = state->accessors.find(id);
  // A refused write ends without an error: the script's assignment just has no effect, and the
  // accessor is not called.
  if (it == state->accessors.end() || (set && readonly)) {
    duk_push_undefined(ctx);
    return 1;
  }
  CefRefPtr<CefV8Accessor> accessor = it->second;
  CefString exception;
  CefRefPtr<CefV8Value> retval;
  PushContext(state->context);
  bool handled;
  if (set) {
    CefRefPtr<CefV8Value> value = Wrap(state, 0);
    handled = accessor->Set(key, self, value, exception);
  } else {
    handled = accessor->Get(key, self, retval, exception);
  }
  PopContext();
  if (!exception.empty()) {
    std::string msg = Utf8(exception);
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", msg.c_str());
    return -1;
  }
  // A setter has no result for the script, so undefined is pushed for it even when the write was
  // handled.
  if (!set && handled && retval)
    Push(state, retval);
  else
    duk_push_undefined(ctx);
  return 1;
}

duk_ret_t AccessorGet(duk_context* ctx) {
  int r = CallAccessor(ctx, false);
  if (r < 0) return duk_throw(ctx);
  return r;
}
duk_ret_t AccessorSet(duk_context* ctx) {
  int r = CallAccessor(ctx, true);
  if (r < 0) return duk_throw(ctx);
  // Drops the undefined that CallAccessor left; the value of an assignment does not come from its
  // setter.
  return 0;
}

// Installs the shared getter and setter under this key. The host accessor is not stored per
// property: it is found at access time through the number on the object.
bool V8ValueImpl::SetValue(const CefString& key, AccessControl, PropertyAttribute attribute) {
  if (kind_ != Kind::Object || !Live()) return false;
  duk_context* ctx = Ctx();
  std::string k = Utf8(key);
  PushSelf();
  if (!duk_has_prop_string(ctx, -1, kAccessorKey)) {
    duk_pop(ctx);
    return false;  // only objects made with an accessor serve accessor properties
  }
  // An accessor property cannot carry a writable attribute, so read-only is kept as a hidden flag
  // beside it. For the key color that flag's name is the hidden prefix followed by ro:color.
  duk_uint_t flags =
      DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE;
  if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM)) flags |= DUK_DEFPROP_ENUMERABLE;
  if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE)) flags |= DUK_DEFPROP_CONFIGURABLE;
  bool readonly = (attribute & V8_PROPERTY_ATTRIBUTE_READONLY) != 0;
  std::string ro = std::string(
                       "\xff"
                       "ro:") +
                   k;
  bool ok = Safe(ctx, 1, 1, [&](duk_context* c, duk_idx_t b) {
    // Written when false as well, so that defining a key anew lifts an earlier read-only mark.
    duk_push_boolean(c, readonly);
    duk_put_prop_lstring(c, b, ro.data(), ro.size());
    duk_push_lstring(c, k.data(), k.size());
    duk_push_c_function(c, AccessorGet, 1);
    duk_push_c_function(c, AccessorSet, 2);
    // Takes key, getter and setter from the stack in just that order. The declared argument
    // counts, 1 and 2, match the positions at which CallAccessor looks for the key.
    duk_def_prop(c, b, flags);
  });
  duk_pop(ctx);
  return ok;
}

CefRefPtr<V8ValueImpl> MakePrimitive(V8ValueImpl::Kind kind) { return new V8ValueImpl(kind); }

}  // namespace

// Needs an attached environment, as env is used at once. Objects get a fresh wrapper on each call,
// so compare them with IsSame and not by pointer.
CefRefPtr<CefV8Value> Wrap(const std::shared_ptr<EnvState>& state, int index) {
  duk_context* ctx = state->env->ctx();
  using Kind = V8ValueImpl::Kind;
  switch (duk_get_type(ctx, index)) {
    case DUK_TYPE_NULL:
      return MakePrimitive(Kind::Null);
    case DUK_TYPE_BOOLEAN: {
      auto v = MakePrimitive(Kind::Bool);
      v->bool_ = duk_get_boolean(ctx, index) != 0;
      return v;
    }
    case DUK_TYPE_NUMBER: {
      auto v = MakePrimitive(Kind::Number);
      v->number_ = duk_get_number(ctx, index);
      return v;
    }
    case DUK_TYPE_STRING: {
      auto v = MakePrimitive(Kind::String);
      duk_size_t n = 0;
      const char* s = duk_get_lstring(ctx, index, &n);
      // Built with the length, so a string with embedded zero characters is kept whole.
      v->string_ = page::DecodeUtf8(std::string(s, n));
      return v;
    }
    case DUK_TYPE_OBJECT:
    case DUK_TYPE_BUFFER:
    case DUK_TYPE_POINTER:
    // Buffers, raw pointers and light functions have no kind of their own and are held by
    // reference like objects.
    case DUK_TYPE_LIGHTFUNC: {
      auto v = MakePrimitive(Kind::Object);
      v->Hold(state, index);
      return v;
    }
    // Covers undefined and also an index with no value on the stack.
    default:
      return MakePrimitive(Kind::Undefined);
  }
}

// Pushes exactly one value on every path, because callers count on fixed stack positions. Like
// Wrap, it needs an attached environment.
void Push(const std::shared_ptr<EnvState>& state, CefRefPtr<CefV8Value> value) {
  duk_context* ctx = state->env->ctx();
  auto* v = static_cast<V8ValueImpl*>(value.get());
  using Kind = V8ValueImpl::Kind;
  if (!v) {
    duk_push_undefined(ctx);
    return;
  }
  switch (v->kind_) {
    case Kind::Undefined:
      duk_push_undefined(ctx);
      return;
    case Kind::Null:
      duk_push_null(ctx);
      return;
    case Kind::Bool:
      duk_push_boolean(ctx, v->bool_);
      return;
    case Kind::Number:
      duk_push_number(ctx, v->number_);
      return;
    case Kind::String:
      state->env->PushWide(v->string_);
      return;
    case Kind::Object:
      // A reference number means something only in the heap that issued it, so the states must be
      // identical.
      if (v->state_ == state && state->env)
        v->PushSelf();
      else
        duk_push_undefined(ctx);
      return;
  }
}

}  // namespace v8
}  // namespace yrq

// ---- the engine's factory functions ----

namespace {
using yrq::v8::V8ValueImpl;
// Values made by host code are marked here or in UserCreated; those that come out of Wrap by other
// ways stay unmarked.
CefRefPtr<V8ValueImpl> Make(V8ValueImpl::Kind kind) {
  CefRefPtr<V8ValueImpl> v = yrq::v8::MakePrimitive(kind);
  v->user_created_ = true;
  return v;
}
// Marks an object made in a heap through a Create function.
CefRefPtr<CefV8Value> UserCreated(CefRefPtr<CefV8Value> v) {
  if (v) static_cast<V8ValueImpl*>(v.get())->user_created_ = true;
  return v;
}
}  // namespace

CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() { return Make(V8ValueImpl::Kind::Undefined); }
CefRefPtr<CefV8Value> CefV8Value::CreateNull() { return Make(V8ValueImpl::Kind::Null); }
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  auto v = Make(V8ValueImpl::Kind::Bool);
  v->bool_ = value;
  return v;
}
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32 value) {
  auto v = Make(V8ValueImpl::Kind::Number);
  // A double holds every 32-bit integer exactly, so CreateInt(5) answers yes to IsInt, IsUInt and
  // IsDouble alike.
  v->number_ = value;
  return v;
}
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32 value) {
  auto v = Make(V8ValueImpl::Kind::Number);
  v->number_ = value;
  return v;
}
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  auto v = Make(V8ValueImpl::Kind::Number);
  v->number_ = value;
  return v;
}
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  auto v = Make(V8ValueImpl::Kind::String);
  v->string_ = value.ToWString();
  return v;
}

// The object kinds need a heap: the current context's.
CefRefPtr<CefV8Value> CefV8Value::CreateDate(const CefTime& t) {
  auto state = yrq::v8::CurrentState();
  if (!state || !state->env) return nullptr;
  duk_context* ctx = state->env->ctx();
  // Days from civil (proleptic Gregorian), then ms since 1970 in UTC.
  int y = t.year - (t.month <= 2), m = t.month;
  // The reverse of GetDateValue, again with years from March. 29 February 2000 gives y 1999, era
  // 4, yoe 399, doy 337 + 28 = 365 and doe 146096, hence 11016 days. The 399 makes negative years
  // round down: y = -1 is in era -1 with yoe 399.
  int era = (y >= 0 ? y : y - 399) / 400, yoe = y - era * 400;
  int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.day_of_month - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Computed in double, because the milliseconds go far beyond the range of int. The weekday in t
  // is not read.
  double days = era * 146097.0 + doe - 719468;
  double ms = days * 86400000.0 + t.hour * 3600000.0 + t.minute * 60000.0 + t.second * 1000.0 + t.millisecond;
  duk_get_global_string(ctx, "Date");
  duk_push_number(ctx, ms);
  // Replaces the constructor and its argument by the new object, so one pop is enough.
  duk_new(ctx, 1);
  CefRefPtr<CefV8Value> out = UserCreated(Wrap(state, -1));
  duk_pop(ctx);
  return out;
}

CefRefPtr<CefV8Value> CefV8Value::CreateObject(CefRefPtr<CefV8Accessor> accessor) {
  auto state = yrq::v8::CurrentState();
  if (!state || !state->env) return nullptr;
  duk_context* ctx = state->env->ctx();
  duk_push_object(ctx);
  if (accessor) {
    // Handlers and accessors draw from one counter. The table keeps the accessor until
    // ReleaseContext, whatever becomes of the object.
    int id = state->next_id++;
    state->accessors[id] = accessor;
    duk_push_int(ctx, id);
    // Without this mark the object has no accessor properties: SetValue with an access control
    // looks for it first.
    duk_put_prop_string(ctx, -2, yrq::v8::kAccessorKey);
  }
  CefRefPtr<CefV8Value> out = UserCreated(Wrap(state, -1));
  duk_pop(ctx);
  return out;
}

CefRefPtr<CefV8Value> CefV8Value::CreateArray(int length) {
  auto state = yrq::v8::CurrentState();
  if (!state || !state->env) return nullptr;
  duk_context* ctx = state->env->ctx();
  duk_push_array(ctx);
  // Sets only the length and creates no elements: CreateArray(3) has length 3, yet HasValue(0) is
  // false. Zero and negative lengths give an empty array.
  if (length > 0) {
    duk_push_int(ctx, length);
    duk_put_prop_string(ctx, -2, "length");
  }
  CefRefPtr<CefV8Value> out = UserCreated(Wrap(state, -1));
  duk_pop(ctx);
  return out;
}

CefRefPtr<CefV8Value> CefV8Value::CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler) {
  auto state = yrq::v8::CurrentState();
  if (!state || !state->env || !handler) return nullptr;
  duk_context* ctx = state->env->ctx();
  int id = state->next_id++;
  state->handlers[id] = handler;
  // Variable arguments leave the stack exactly as long as the caller's list, and CallHandler takes
  // that height as the count.
  duk_push_c_function(ctx, yrq::v8::FunctionNative, DUK_VARARGS);
  duk_push_int(ctx, id);
  duk_put_prop_string(ctx, -2, yrq::v8::kHandlerKey);
  state->env->PushWide(name.ToWString());
  duk_put_prop_string(ctx, -2, yrq::v8::kNameKey);
  // The function's own name, as scripts see it.
  duk_push_string(ctx, "name");
  state->env->PushWide(name.ToWString());
  // The function lies at -3, below key and value. FORCE lets the definition through even where the
  // name property is not writable.
  duk_def_prop(ctx, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
  CefRefPtr<CefV8Value> out = UserCreated(Wrap(state, -1));
  duk_pop(ctx);
  return out;
}
