// Text helpers and the call log of the test interface.
#include <algorithm>
#include <mutex>

#include "engine.h"
#include "internal.h"
#include "yrq_test.h"

namespace yrq {

// Supplies text and time helpers, and keeps a log of engine calls that tests read back. logCall()
// adds entries and the test functions copy or clear them, all under g_log_lock, so a test gets a
// snapshot that later calls don't change. Case folding touches ASCII letters only and leaves other
// characters alone.
std::string narrow(const CefString& s) { return s.ToString(); }

std::string lower(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::wstring lowerW(std::wstring s) {
  for (auto& c : s)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return s;
}

namespace {
std::mutex g_log_lock;
std::vector<YrqCall> g_log;
const size_t kMaxLog = 100000;
}  // namespace

void logCall(const std::string& name, const std::string& args) {
  std::lock_guard<std::mutex> g(g_log_lock);
  // At 100000 entries the oldest 50000 go in one erase, so the log stays bounded and the cost of
  // moving the rest is paid rarely.
  if (g_log.size() >= kMaxLog) g_log.erase(g_log.begin(), g_log.begin() + kMaxLog / 2);
  // Records the engine thread id of the caller, or -1 on a thread that has none.
  g_log.push_back(YrqCall{name, args, currentThreadId()});
}

}  // namespace yrq

std::vector<YrqCall> YrqTestCalls() {
  std::lock_guard<std::mutex> g(yrq::g_log_lock);
  return yrq::g_log;
}

void YrqTestClearCalls() {
  std::lock_guard<std::mutex> g(yrq::g_log_lock);
  yrq::g_log.clear();
}

std::vector<YrqCall> YrqTestCallsNamed(const std::string& name) {
  std::lock_guard<std::mutex> g(yrq::g_log_lock);
  std::vector<YrqCall> out;
  for (auto& c : yrq::g_log)
    if (c.name == name) out.push_back(c);
  return out;
}

int YrqTestCurrentThread() { return yrq::currentThreadId(); }

std::vector<std::string> YrqTestCustomSchemes() {
  std::lock_guard<std::recursive_mutex> g(yrq::engine().lock);
  std::vector<std::string> out;
  for (auto& s : yrq::engine().custom_schemes) out.push_back(s.name);
  return out;
}

namespace yrq {

CefTime cefTime(const SYSTEMTIME& st) {
  CefTime t;
  t.year = st.wYear;
  t.month = st.wMonth;
  t.day_of_week = st.wDayOfWeek;
  t.day_of_month = st.wDay;
  t.hour = st.wHour;
  t.minute = st.wMinute;
  t.second = st.wSecond;
  t.millisecond = st.wMilliseconds;
  return t;
}

CefTime cefTimeNow() {
  SYSTEMTIME st;
  // GetSystemTime gives UTC, not local time.
  GetSystemTime(&st);
  return cefTime(st);
}

}  // namespace yrq
