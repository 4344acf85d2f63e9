// Script bindings of the page side (renderer thread only).
#pragma once

#include "yrq_base.h"
#include "yrq_export.h"
#include "yrq_types.h"

// Declares the interfaces through which native code and page script call each other and exchange
// values. Native code implements the handler and accessor classes; the engine supplies contexts,
// values, exceptions and stack traces. A script call reaches a handler with a list of values, and
// the handler answers through a return value or an error text. In the other direction, native code
// makes a context current, builds arguments with the static factories and runs a function or a
// piece of source. Failures in that direction come back as exception objects, either as an
// out-parameter or held by the value that was used.
class CefBrowser;
class CefFrame;
class CefV8Exception;
class CefV8Value;
class CefV8StackTrace;
class CefV8Context;
class CefTaskRunner;

// Carries arguments in both directions: from script into a handler's Execute, and from native code
// into ExecuteFunction. Index 0 is the first argument.
typedef std::vector<CefRefPtr<CefV8Value> > CefV8ValueList;

class CefV8Handler : public CefBase {
 public:
  // true when handled: retval (may stay empty for undefined) or exception set.
  virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                       CefRefPtr<CefV8Value>& retval, CefString& exception) = 0;
};

class CefV8Accessor : public CefBase {
 public:
  virtual bool Get(const CefString& name, const CefRefPtr<CefV8Value> object, CefRefPtr<CefV8Value>& retval,
                   CefString& exception) = 0;
  virtual bool Set(const CefString& name, const CefRefPtr<CefV8Value> object, const CefRefPtr<CefV8Value> value,
                   CefString& exception) = 0;
};

// Holds the details of one script failure as plain strings and numbers. It is reached through the
// out-parameter of Eval or CallGlobalFunction, or through GetException on a value.
class CefV8Exception : public CefBase {
 public:
  virtual CefString GetMessage() = 0;
  virtual CefString GetSourceLine() = 0;
  virtual CefString GetScriptResourceName() = 0;
  virtual int GetLineNumber() = 0;
  virtual int GetStartPosition() = 0;
  virtual int GetEndPosition() = 0;
  virtual int GetStartColumn() = 0;
  virtual int GetEndColumn() = 0;
};

class CefV8Context : public CefBase {
 public:
  YRQ_EXPORT static CefRefPtr<CefV8Context> GetCurrentContext();
  YRQ_EXPORT static CefRefPtr<CefV8Context> GetEnteredContext();
  YRQ_EXPORT static bool InContext();

  virtual CefRefPtr<CefTaskRunner> GetTaskRunner() = 0;
  virtual bool IsValid() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual CefRefPtr<CefFrame> GetFrame() = 0;
  virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
  virtual bool Enter() = 0;
  virtual bool Exit() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
  virtual bool Eval(const CefString& code, CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) = 0;
  // Engine addition: calls the global function `name` with (text1, text2, text3,
  // flag). false when a text is empty, the function is missing or it threw.
  virtual bool CallGlobalFunction(const CefString& name, const CefString& text1, const CefString& text2,
                                  const CefString& text3, bool flag, CefRefPtr<CefV8Value>& retval,
                                  CefRefPtr<CefV8Exception>& exception) = 0;
};

class CefV8Value : public CefBase {
 public:
  typedef cef_v8_accesscontrol_t AccessControl;
  typedef cef_v8_propertyattribute_t PropertyAttribute;

  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateUndefined();
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateNull();
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateBool(bool value);
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateInt(int32 value);
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateUInt(uint32 value);
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateDouble(double value);
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateDate(const CefTime& date);
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateString(const CefString& value);
  // Inside a context only. The accessor serves properties declared with
  // SetValue(key, access control, attribute).
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateObject(CefRefPtr<CefV8Accessor> accessor);
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateArray(int length);
  YRQ_EXPORT static CefRefPtr<CefV8Value> CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);

  virtual bool IsValid() = 0;
  virtual bool IsUndefined() = 0;
  virtual bool IsNull() = 0;
  virtual bool IsBool() = 0;
  virtual bool IsInt() = 0;
  virtual bool IsUInt() = 0;
  virtual bool IsDouble() = 0;
  virtual bool IsDate() = 0;
  virtual bool IsString() = 0;
  virtual bool IsObject() = 0;
  virtual bool IsArray() = 0;
  virtual bool IsFunction() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Value> that) = 0;

  virtual bool GetBoolValue() = 0;
  virtual int32 GetIntValue() = 0;
  virtual uint32 GetUIntValue() = 0;
  virtual double GetDoubleValue() = 0;
  virtual CefTime GetDateValue() = 0;
  virtual CefString GetStringValue() = 0;

  virtual bool IsUserCreated() = 0;
  // The exception belongs to this value, not to the context. Call ClearException before the next
  // operation when a new failure must be told apart from an earlier one.
  virtual bool HasException() = 0;
  virtual CefRefPtr<CefV8Exception> GetException() = 0;
  virtual bool ClearException() = 0;
  virtual bool WillRethrowExceptions() = 0;
  virtual bool SetRethrowExceptions(bool rethrow) = 0;

  virtual bool HasValue(const CefString& key) = 0;
  virtual bool HasValue(int index) = 0;
  virtual bool DeleteValue(const CefString& key) = 0;
  virtual bool DeleteValue(int index) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(const CefString& key) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;
  virtual bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) = 0;
  virtual bool SetValue(int index, CefRefPtr<CefV8Value> value) = 0;
  // Declares a property served by the object's accessor.
  virtual bool SetValue(const CefString& key, AccessControl settings, PropertyAttribute attribute) = 0;
  virtual bool GetKeys(std::vector<CefString>& keys) = 0;
  virtual bool SetUserData(CefRefPtr<CefBase> user_data) = 0;
  virtual CefRefPtr<CefBase> GetUserData() = 0;
  virtual int GetExternallyAllocatedMemory() = 0;
  virtual int AdjustExternallyAllocatedMemory(int change_in_bytes) = 0;

  virtual int GetArrayLength() = 0;
  virtual CefString GetFunctionName() = 0;
  virtual CefRefPtr<CefV8Handler> GetFunctionHandler() = 0;
  // Runs in the current context; gives an undefined value (not empty) when the
  // function returns nothing and empty when it threw.
  virtual CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) = 0;
  virtual CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                           CefRefPtr<CefV8Value> object,
                                                           const CefV8ValueList& arguments) = 0;
};

class CefV8StackFrame : public CefBase {
 public:
  virtual bool IsValid() = 0;
  virtual CefString GetScriptName() = 0;
  virtual CefString GetScriptNameOrSourceURL() = 0;
  virtual CefString GetFunctionName() = 0;
  virtual int GetLineNumber() = 0;
  virtual int GetColumn() = 0;
  virtual bool IsEval() = 0;
  virtual bool IsConstructor() = 0;
};

class CefV8StackTrace : public CefBase {
 public:
  // frame_limit caps the capture, so a shallow stack gives fewer frames. Valid GetFrame indexes
  // run from 0 to GetFrameCount() - 1.
  YRQ_EXPORT static CefRefPtr<CefV8StackTrace> GetCurrent(int frame_limit);

  virtual bool IsValid() = 0;
  virtual int GetFrameCount() = 0;
  virtual CefRefPtr<CefV8StackFrame> GetFrame(int index) = 0;
};

// Registers script code run in every new context before the page's scripts.
YRQ_EXPORT bool CefRegisterExtension(const CefString& extension_name, const CefString& javascript_code,
                                     CefRefPtr<CefV8Handler> handler);
