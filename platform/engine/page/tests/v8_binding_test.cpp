// The script binding API over a frame's environment: values, functions with handlers,
// accessors, attributes, evaluation and exceptions, and a handler re-entered meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document.h"
#include "v8_bridge.h"

using yrq::page::Document;
using yrq::page::PageHost;

namespace {

// Gives each test a fresh blank document whose script context is already entered, since creating
// objects and functions through CefV8Value needs a current context.
class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_ = std::make_unique<Document>(&host_, L"about:blank");
    context_ = yrq::v8::CreateContext(&doc_->script(), nullptr, nullptr);
    ASSERT_TRUE(context_->Enter());
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the context is left first and released after, while the document
    // that owns its script environment is still alive.
    context_->Exit();
    yrq::v8::ReleaseContext(context_);
  }
  // A failed evaluation is recorded with its exception message but does not stop the test, and the
  // result may then be empty.
  CefRefPtr<CefV8Value> Eval(const std::wstring& code) {
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    EXPECT_TRUE(context_->Eval(code, result, exception)) << (exception ? exception->GetMessage().ToString() : "");
    return result;
  }
  // Only real strings are returned, so scripts wrap other values in String(). The placeholder
  // makes a wrong type show up in the comparison instead of passing as an empty string.
  std::string EvalString(const std::wstring& code) {
    auto v = Eval(code);
    return v && v->IsString() ? v->GetStringValue().ToString() : "<not a string>";
  }

  // Declared before doc_, which keeps a pointer to it, so that it is destroyed after the document.
  PageHost host_;
  std::unique_ptr<Document> doc_;
  CefRefPtr<CefV8Context> context_;
};

// Answers each argument's kind, and returns the value its first argument names.
class EchoHandler : public CefV8Handler {
 public:
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& args,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    calls.push_back(name.ToString());
    std::string kinds;
    for (size_t i = 1; i < args.size(); ++i) {
      CefRefPtr<CefV8Value> a = args[i];
      std::string k = a->IsUndefined()  ? "u"
                      : a->IsNull()     ? "n"
                      : a->IsBool()     ? (a->GetBoolValue() ? "T" : "F")
                      : a->IsInt()      ? "i" + std::to_string(a->GetIntValue())
                      : a->IsUInt()     ? "U" + std::to_string(a->GetUIntValue())
                      : a->IsDouble()   ? "d" + std::to_string(a->GetDoubleValue()).substr(0, 4)
                      : a->IsString()   ? "s" + a->GetStringValue().ToString()
                      : a->IsFunction() ? "f"
                      : a->IsArray()    ? "a" + std::to_string(a->GetArrayLength())
                      : a->IsObject()   ? "o"
                                        : "?";
      kinds += (i > 1 ? "," : "") + k;
    }
    last_kinds = kinds;
    std::string want = args.empty() ? "" : args[0]->GetStringValue().ToString();
    if (want == "undefined")
      retval = CefV8Value::CreateUndefined();
    else if (want == "null")
      retval = CefV8Value::CreateNull();
    else if (want == "bool")
      retval = CefV8Value::CreateBool(true);
    else if (want == "int")
      retval = CefV8Value::CreateInt(-7);
    else if (want == "uint")
      retval = CefV8Value::CreateUInt(4000000000u);
    else if (want == "double")
      retval = CefV8Value::CreateDouble(2.5);
    else if (want == "string")
      retval = CefV8Value::CreateString("h\xC3\xA9");
    else if (want == "array") {
      retval = CefV8Value::CreateArray(2);
      retval->SetValue(0, CefV8Value::CreateInt(1));
      retval->SetValue(1, args.size() > 1 ? args[1] : CefV8Value::CreateNull());
    } else if (want == "object") {
      retval = CefV8Value::CreateObject(nullptr);
      retval->SetValue("k", CefV8Value::CreateString("v"), V8_PROPERTY_ATTRIBUTE_NONE);
    } else if (want == "throw") {
      exception = "handler says no";
    } else if (want == "this") {
      retval = object;
    }
    // "nothing": retval stays empty.
    return true;
  }
  std::vector<std::string> calls;
  std::string last_kinds;
  IMPLEMENT_REFCOUNTING(EchoHandler);
};

class CountingAccessor : public CefV8Accessor {
 public:
  bool Get(const CefString& name, const CefRefPtr<CefV8Value>, CefRefPtr<CefV8Value>& retval, CefString&) override {
    ++gets;
    if (name == "ver")
      retval = CefV8Value::CreateInt(1001);
    else if (name == "who")
      retval = CefV8Value::CreateString("me");
    else
      return false;
    return true;
  }
  bool Set(const CefString& name, const CefRefPtr<CefV8Value>, const CefRefPtr<CefV8Value> value, CefString&) override {
    sets.push_back(name.ToString() + "=" + std::to_string(value->GetIntValue()));
    return true;
  }
  int gets = 0;
  std::vector<std::string> sets;
  IMPLEMENT_REFCOUNTING(CountingAccessor);
};

}  // namespace

using V8Binding = Fixture;

TEST_F(V8Binding, FunctionsTakeAndGiveEveryType) {
  CefRefPtr<EchoHandler> handler = new EchoHandler();
  CefRefPtr<CefV8Value> fn = CefV8Value::CreateFunction("echo", handler.get());
  ASSERT_TRUE(fn && fn->IsFunction());
  EXPECT_EQ("echo", fn->GetFunctionName().ToString());
  EXPECT_EQ(handler.get(), fn->GetFunctionHandler().get());
  ASSERT_TRUE(context_->GetGlobal()->SetValue("echo", fn, V8_PROPERTY_ATTRIBUTE_NONE));

  Eval(L"echo('nothing', undefined, null, true, false, 5, -3, 4000000000, 2.5, 'str', {}, [1,2,3], function(){})");
  EXPECT_EQ("u,n,T,F,i5,i-3,U4000000000,d2.50,sstr,o,a3,f", handler->last_kinds);

  struct Case {
    const wchar_t* want;
    const char* type_and_value;
  } cases[] = {
      {L"undefined", "undefined undefined"},
      {L"nothing", "undefined undefined"},
      {L"null", "object null"},
      {L"bool", "boolean true"},
      {L"int", "number -7"},
      {L"uint", "number 4000000000"},
      {L"double", "number 2.5"},
      {L"string", "string h\xC3\xA9"},
      {L"array", "object 1,x"},
      {L"object", "object v"},
  };
  for (const Case& c : cases) {
    std::wstring code = std::wstring(L"var r = echo('") + c.want +
                        L"', 'x'); typeof r + ' ' + "
                        L"(r && r.k ? r.k : String(r))";
    EXPECT_EQ(c.type_and_value, EvalString(code)) << c.type_and_value;
  }
  EXPECT_EQ("Error: handler says no", EvalString(L"try { echo('throw'); 'none' } catch (e) { String(e) }"));
  EXPECT_EQ("true", EvalString(L"var o = { f: echo }; String(o.f('this') === o)"));
  EXPECT_EQ("echo", EvalString(L"echo.name"));
}

TEST_F(V8Binding, ValuesAnswerAsTheEngineDoes) {
  // Typed getters on another type give zero or empty; integers are doubles too.
  auto s = CefV8Value::CreateString("12");
  // The getter does not parse: the string "12" gives 0, not 12.
  EXPECT_EQ(0, s->GetIntValue());
  EXPECT_EQ(0.0, s->GetDoubleValue());
  EXPECT_FALSE(s->GetBoolValue());
  auto i = CefV8Value::CreateInt(12);
  EXPECT_TRUE(i->IsInt());
  EXPECT_TRUE(i->IsUInt());
  EXPECT_TRUE(i->IsDouble());
  EXPECT_EQ("", i->GetStringValue().ToString());
  auto neg = CefV8Value::CreateInt(-1);
  EXPECT_FALSE(neg->IsUInt());
  // The getter still answers for a negative int and wraps it modulo 2 to the 32nd, so -1 becomes
  // 4294967295.
  EXPECT_EQ(4294967295u, neg->GetUIntValue());
  auto d = Eval(L"2.75");
  EXPECT_FALSE(d->IsInt());
  EXPECT_TRUE(d->IsDouble());
  // The fraction is cut off, not rounded: 2.75 gives 2.
  EXPECT_EQ(2, d->GetIntValue());
  // Too large for an int but within the uint range, so only IsInt is false.
  auto big = Eval(L"3000000000");
  EXPECT_FALSE(big->IsInt());
  EXPECT_TRUE(big->IsUInt());
  EXPECT_EQ(3000000000u, big->GetUIntValue());
  EXPECT_FALSE(CefV8Value::CreateNull()->IsObject());
  // Values made through the API count as user created; an object made by script does not.
  EXPECT_TRUE(CefV8Value::CreateInt(1)->IsUserCreated());
  EXPECT_TRUE(CefV8Value::CreateObject(nullptr)->IsUserCreated());
  EXPECT_FALSE(Eval(L"({})")->IsUserCreated());
  EXPECT_TRUE(Eval(L"[1]")->IsArray());
  EXPECT_FALSE(Eval(L"({})")->IsArray());
  EXPECT_TRUE(Eval(L"new Date(0)")->IsDate());
  EXPECT_EQ(1970, Eval(L"new Date(0)")->GetDateValue().year);

  // A function returning nothing gives an undefined value, not an empty one.
  auto f = Eval(L"(function (a, b) { this.sum = a + b; })");
  auto target = CefV8Value::CreateObject(nullptr);
  // The first argument becomes "this" in the function, so the sum 2 + 3 lands on target as a
  // property.
  auto r = f->ExecuteFunction(target, {CefV8Value::CreateInt(2), CefV8Value::CreateInt(3)});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->IsUndefined());
  EXPECT_EQ(5, target->GetValue("sum")->GetIntValue());
  auto thrower = Eval(L"(function () { throw new TypeError('bad'); })");
  // A throw gives an empty value, which is how a caller tells it from a function that returned
  // undefined. The exception is then kept on the function value itself.
  EXPECT_FALSE(thrower->ExecuteFunction(nullptr, {}));
  ASSERT_TRUE(thrower->HasException());
  EXPECT_EQ("Uncaught TypeError: bad", thrower->GetException()->GetMessage().ToString());
  EXPECT_TRUE(f->IsSame(f));
  EXPECT_FALSE(f->IsSame(thrower));
  // Identity is compared on the underlying script object, since the two sides come from separate
  // calls.
  EXPECT_TRUE(context_->GetGlobal()->IsSame(Eval(L"window")));
}

TEST_F(V8Binding, PropertiesWithAttributesAndAccessors) {
  CefRefPtr<CountingAccessor> accessor = new CountingAccessor();
  auto obj = CefV8Value::CreateObject(accessor.get());
  // Combining the flags yields an integer, so it has to be cast back to the enum type.
  const auto kLocked = static_cast<CefV8Value::PropertyAttribute>(
      V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM | V8_PROPERTY_ATTRIBUTE_DONTDELETE);
  // This overload takes no value: it declares a name whose reads and writes go to the object's
  // accessor.
  ASSERT_TRUE(obj->SetValue("ver", V8_ACCESS_CONTROL_DEFAULT, kLocked));
  ASSERT_TRUE(obj->SetValue("who", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE));
  ASSERT_TRUE(obj->SetValue("fn", CefV8Value::CreateInt(1), kLocked));
  ASSERT_TRUE(obj->SetValue("plain", CefV8Value::CreateString("p"), V8_PROPERTY_ATTRIBUTE_NONE));
  ASSERT_TRUE(context_->GetGlobal()->SetValue("nativeapp", obj, V8_PROPERTY_ATTRIBUTE_NONE));

  EXPECT_EQ("1001 me", EvalString(L"nativeapp.ver + ' ' + nativeapp.who"));
  // One read for each name. The count is checked before the next script reads ver again.
  EXPECT_EQ(2, accessor->gets);
  // Outside strict mode, assigning to a read-only property is ignored without an error, so the
  // script carries on and still reads 1001.
  EXPECT_EQ("1001", EvalString(L"nativeapp.ver = 5; String(nativeapp.ver)"));
  // Both the assignment and the delete must have no effect: read-only stops the first and
  // don't-delete the second.
  EXPECT_EQ("1", EvalString(L"nativeapp.fn = 9; delete nativeapp.fn; String(nativeapp.fn)"));
  Eval(L"nativeapp.who = 7");
  // Only the write to who got through; the earlier write to the read-only ver never reached the
  // accessor.
  EXPECT_EQ((std::vector<std::string>{"who=7"}), accessor->sets);
  std::vector<CefString> keys;
  ASSERT_TRUE(obj->GetKeys(keys));
  std::string joined;
  for (const auto& k : keys) joined += k.ToString() + ",";
  // The two locked names are missing because they are not enumerable, yet HasValue below still
  // finds ver.
  EXPECT_EQ("who,plain,", joined);
  EXPECT_TRUE(obj->HasValue("ver"));
  // Deleting from the host side obeys the same attribute as deleting from script.
  EXPECT_FALSE(obj->DeleteValue("fn"));
  EXPECT_TRUE(obj->DeleteValue("plain"));
  EXPECT_FALSE(obj->HasValue("plain"));
  // The page may replace the object itself: it was set with no attributes.
  EXPECT_EQ("undefined", EvalString(L"delete window.nativeapp; typeof nativeapp"));
  // Accessor declarations need an object made with an accessor.
  EXPECT_FALSE(CefV8Value::CreateObject(nullptr)->SetValue("x", V8_ACCESS_CONTROL_DEFAULT, V8_PROPERTY_ATTRIBUTE_NONE));
}

TEST_F(V8Binding, EvalAndGlobalCallsReportExceptions) {
  CefRefPtr<CefV8Value> result;
  CefRefPtr<CefV8Exception> exception;
  EXPECT_FALSE(context_->Eval(L"var a = 1;\nnull.f();", result, exception));
  ASSERT_TRUE(exception);
  EXPECT_NE(std::string::npos, exception->GetMessage().ToString().find("TypeError"));
  EXPECT_EQ(2, exception->GetLineNumber());
  EXPECT_FALSE(result);
  EXPECT_FALSE(context_->Eval(L"if (", result, exception));
  EXPECT_NE(std::string::npos, exception->GetMessage().ToString().find("SyntaxError"));

  Eval(
      L"function invokeMethod(m, f, p, b) { return [m, f, p, typeof b, b].join('|'); }"
      L"function bad() { throw new Error('x'); }");
  ASSERT_TRUE(context_->CallGlobalFunction("invokeMethod", "Dlg", "ok", "O'Brien", false, result, exception));
  EXPECT_EQ("Dlg|ok|O'Brien|boolean|false", result->GetStringValue().ToString());
  EXPECT_FALSE(context_->CallGlobalFunction("invokeMethod", "Dlg", "", "p", true, result, exception));
  EXPECT_FALSE(context_->CallGlobalFunction("missing", "a", "b", "c", true, result, exception));
  EXPECT_FALSE(context_->CallGlobalFunction("bad", "a", "b", "c", true, result, exception));
  ASSERT_TRUE(exception);
  EXPECT_EQ("Uncaught Error: x", exception->GetMessage().ToString());
}

namespace {
// Evaluates script in its own context while it is being called: the shape of a handler
// that waits for another process and serves its calls meanwhile.
class ReentrantHandler : public CefV8Handler {
 public:
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& args, CefRefPtr<CefV8Value>& retval,
               CefString&) override {
    int depth = args[0]->GetIntValue();
    CefRefPtr<CefV8Context> ctx = CefV8Context::GetCurrentContext();
    if (depth < 3) {
      CefRefPtr<CefV8Value> inner;
      CefRefPtr<CefV8Exception> ex;
      ctx->Eval(L"trace.push('in' + " + std::to_wstring(depth) + L"); call(" + std::to_wstring(depth + 1) + L") + 1",
                inner, ex);
      retval = CefV8Value::CreateInt(inner ? inner->GetIntValue() : -100);
    } else {
      retval = CefV8Value::CreateInt(depth * 10);
    }
    return true;
  }
  IMPLEMENT_REFCOUNTING(ReentrantHandler);
};
}  // namespace

TEST_F(V8Binding, HandlersMayBeReenteredWhileTheyRun) {
  context_->GetGlobal()->SetValue("call", CefV8Value::CreateFunction("call", new ReentrantHandler()),
                                  V8_PROPERTY_ATTRIBUTE_NONE);
  // Level 3 ends the recursion without evaluating script, so the trace holds only in1 and in2.
  EXPECT_EQ("32 in1,in2 done", EvalString(L"var trace = []; var r = call(1); r + ' ' + trace + ' done'"));
  // After all nested calls have unwound, the context entered by SetUp must be current again.
  EXPECT_TRUE(CefV8Context::GetCurrentContext()->IsSame(context_));
}

// TearDown exits and releases the same context once more after this test, so both calls have to
// accept a context that is already released.
TEST_F(V8Binding, ReleasedContextsAndTheirValuesAreInvalid) {
  auto obj = Eval(L"({a: 1})");
  auto num = Eval(L"1");
  // A second reference to the same context, not a new one; releasing through it ends the fixture's
  // context too.
  CefRefPtr<CefV8Context> other = context_;
  yrq::v8::ReleaseContext(other);
  EXPECT_FALSE(other->IsValid());
  EXPECT_FALSE(obj->IsValid());  // the same environment's state went with it
  // Reading from the dead object gives an empty value.
  EXPECT_FALSE(obj->GetValue("a"));
  // A plain number needs nothing from the environment and outlives it.
  EXPECT_TRUE(num->IsValid());
  CefRefPtr<CefV8Value> r;
  CefRefPtr<CefV8Exception> e;
  EXPECT_FALSE(other->Eval(L"1", r, e));
}
