// Tasks and the engine's threads. CefPostTask, CefPostDelayedTask and
// CefCurrentlyOn work from any thread, engine-owned or not.
#pragma once

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "yrq_base.h"
#include "yrq_export.h"
#include "yrq_types.h"

class CefTask : public CefBase {
 public:
  virtual void Execute() = 0;
};

class CefTaskRunner : public CefBase {
 public:
  YRQ_EXPORT static CefRefPtr<CefTaskRunner> GetForCurrentThread();
  YRQ_EXPORT static CefRefPtr<CefTaskRunner> GetForThread(CefThreadId threadId);

  virtual bool IsSame(CefRefPtr<CefTaskRunner> that) = 0;
  virtual bool BelongsToCurrentThread() = 0;
  virtual bool BelongsToThread(CefThreadId threadId) = 0;
  virtual bool PostTask(CefRefPtr<CefTask> task) = 0;
  virtual bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) = 0;
};

// False when the thread does not exist (not started yet, or shut down).
YRQ_EXPORT bool CefCurrentlyOn(CefThreadId threadId);
YRQ_EXPORT bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task);
YRQ_EXPORT bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms);

// Closure tasks: a task that runs a bound function. Arguments are stored by value,
// so CefRefPtr and shared_ptr arguments keep their objects alive until the task
// is destroyed.
class CefClosureTask : public CefTask {
 public:
  explicit CefClosureTask(std::function<void()> fn) : fn_(std::move(fn)) {}
  void Execute() override {
    if (fn_) fn_();
  }

 private:
  std::function<void()> fn_;
  IMPLEMENT_REFCOUNTING(CefClosureTask);
};

inline CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> fn) { return new CefClosureTask(std::move(fn)); }

namespace yrq_detail {
template <class T, bool IsRef = std::is_base_of<CefBase, T>::value>
struct ObjectHolder {
  explicit ObjectHolder(T* p) : ptr(p) {}
  T* get() const { return ptr.get(); }
  CefRefPtr<T> ptr;
};
template <class T>
struct ObjectHolder<T, false> {
  explicit ObjectHolder(T* p) : ptr(p) {}
  T* get() const { return ptr; }
  T* ptr;
};
}  // namespace yrq_detail

// A task calling obj->method(args...); an engine-counted object is held by reference.
template <class T, class Method, class... Args>
CefRefPtr<CefTask> NewCefRunnableMethod(T* obj, Method method, Args... args) {
  yrq_detail::ObjectHolder<T> holder(obj);
  auto bound = std::make_tuple(args...);
  return CefCreateClosureTask(
      [holder, method, bound]() mutable { std::apply([&](auto&... a) { (holder.get()->*method)(a...); }, bound); });
}

// A task calling fn(args...).
template <class Fn, class... Args>
CefRefPtr<CefTask> NewCefRunnableFunction(Fn fn, Args... args) {
  auto bound = std::make_tuple(args...);
  return CefCreateClosureTask([fn, bound]() mutable { std::apply([&](auto&... a) { fn(a...); }, bound); });
}
