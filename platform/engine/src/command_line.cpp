// CefCommandLine: Windows command-line text parsing ("--name=value", "-name",
// "/name"; "--" ends switches) and rebuilding.
#include <windows.h>

#include <shellapi.h>

#include <mutex>

#include "engine.h"
#include "yrq_command_line.h"

namespace {

// Makes one word safe to place on a command line that CommandLineToArgvW will split again. A word
// without blanks, tabs or double quotes goes out unchanged. An empty word becomes a pair of
// quotes, since it would otherwise vanish from the line and shift the words after it.
std::wstring quoteArg(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++backslashes;
    } else if (c == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
      out.push_back(c);
      backslashes = 0;
      continue;
    } else {
      backslashes = 0;
    }
    out.push_back(c);
  }
  out.append(backslashes, L'\\');
  out.push_back(L'"');
  return out;
}

// Holds a command line as a program, a list of switches in first-seen order and a list of plain
// arguments. The Init methods reset it and feed each word after the first to parseWord. When
// read-only, the methods that change the contents return silently, so a caller gets no sign that a
// change was dropped.
class CommandLineImpl : public CefCommandLine {
 public:
  explicit CommandLineImpl(bool readOnly = false) : read_only_(readOnly) {}

  void setReadOnly(bool r) { read_only_ = r; }

  bool IsValid() override { return true; }
  bool IsReadOnly() override { return read_only_; }
  // The copy is writable even when the source is read-only, which gives callers a way to edit the
  // contents of the global line. ended_ is left out because just the Init methods parse words, and
  // they reset it first.
  CefRefPtr<CefCommandLine> Copy() override {
    CefRefPtr<CommandLineImpl> c = new CommandLineImpl;
    c->program_ = program_;
    c->switches_ = switches_;
    c->args_ = args_;
    return c.get();
  }
  void InitFromArgv(int argc, const char* const* argv) override {
    if (read_only_) return;
    Reset();
    for (int i = 0; i < argc; ++i) {
      if (i == 0)
        program_ = CefString(argv[0]).ToWString();
      else
        parseWord(CefString(argv[i]).ToWString());
    }
  }
  void InitFromString(const CefString& text) override {
    if (read_only_) return;
    Reset();
    int n = 0;
    LPWSTR* argv = CommandLineToArgvW(text.c_str(), &n);
    // Reset has already run, so a failed split leaves the object empty rather than with its former
    // contents.
    if (!argv) return;
    for (int i = 0; i < n; ++i) {
      if (i == 0)
        program_ = argv[0];
      else
        parseWord(argv[i]);
    }
    LocalFree(argv);
  }
  void Reset() override {
    if (read_only_) return;
    program_.clear();
    switches_.clear();
    args_.clear();
    // Must be cleared too, or a "--" in an earlier text would turn the switches of the next one
    // into arguments.
    ended_ = false;
  }
  void GetArgv(std::vector<CefString>& argv) override {
    argv.clear();
    argv.push_back(program_);
    for (auto& s : switches_) argv.push_back(switchText(s));
    for (auto& a : args_) argv.push_back(a);
  }
  CefString GetCommandLineString() override {
    std::wstring out = quoteArg(program_);
    for (auto& s : switches_) out += L" " + quoteArg(switchText(s));
    for (auto& a : args_) out += L" " + quoteArg(a);
    return out;
  }
  CefString GetProgram() override { return program_; }
  void SetProgram(const CefString& p) override {
    if (!read_only_) program_ = p.ToWString();
  }
  bool HasSwitches() override { return !switches_.empty(); }
  bool HasSwitch(const CefString& name) override { return find(name) != nullptr; }
  // Gives an empty string both for a missing switch and for one without a value; HasSwitch tells
  // the two apart.
  CefString GetSwitchValue(const CefString& name) override {
    auto* s = find(name);
    return s ? CefString(s->second) : CefString();
  }
  // Adds to the caller's map without clearing it, unlike GetArgv, which empties its vector first.
  void GetSwitches(SwitchMap& out) override {
    for (auto& s : switches_) out[s.first] = s.second;
  }
  void AppendSwitch(const CefString& name) override { AppendSwitchWithValue(name, CefString()); }
  // Expects the bare name, since switchText puts "--" in front. A switch already present keeps its
  // place and takes the new value.
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override {
    if (read_only_ || name.empty()) return;
    std::wstring n = yrq::lowerW(name.ToWString());
    auto* s = find(n);
    if (s)
      s->second = value.ToWString();
    else
      switches_.emplace_back(n, value.ToWString());
  }
  bool HasArguments() override { return !args_.empty(); }
  void GetArguments(ArgumentList& out) override {
    for (auto& a : args_) out.push_back(a);
  }
  void AppendArgument(const CefString& a) override {
    if (!read_only_) args_.push_back(a.ToWString());
  }
  void PrependWrapper(const CefString& wrapper) override {
    if (read_only_ || wrapper.empty()) return;
    // The wrapper's first word becomes the program, the old program an argument.
    args_.insert(args_.begin(), program_);
    program_ = wrapper.ToWString();
  }

 private:
  typedef std::pair<std::wstring, std::wstring> Switch;

  static std::wstring switchText(const Switch& s) {
    return s.second.empty() ? L"--" + s.first : L"--" + s.first + L"=" + s.second;
  }
  // Names are stored in lower case, so lowering the requested name makes the lookup ignore case.
  // The pointer goes into switches_ and is valid just until that vector next grows or is cleared.
  Switch* find(const CefString& name) {
    std::wstring n = yrq::lowerW(name.ToWString());
    for (auto& s : switches_)
      if (s.first == n) return &s;
    return nullptr;
  }
  void parseWord(const std::wstring& w) {
    if (!ended_) {
      if (w == L"--") {
        ended_ = true;
        return;
      }
      size_t skip = 0;
      // "--" is tested before the single-character prefixes, so "--name" loses both dashes. A lone
      // "-" or "/" has no name after it and stays an argument.
      if (w.compare(0, 2, L"--") == 0)
        skip = 2;
      else if (w.size() > 1 && (w[0] == L'-' || w[0] == L'/'))
        skip = 1;
      if (skip) {
        std::wstring body = w.substr(skip);
        size_t eq = body.find(L'=');
        // Splits at the first equals sign: "--Mode=a=b" gives the name "mode" and the value "a=b",
        // whose case is kept. Without an equals sign the whole body is the name.
        std::wstring name = yrq::lowerW(body.substr(0, eq));
        std::wstring value = eq == std::wstring::npos ? std::wstring() : body.substr(eq + 1);
        auto* s = find(name);
        if (s)
          s->second = value;
        else
          switches_.emplace_back(name, value);
        return;
      }
    }
    args_.push_back(w);
  }

  bool read_only_;
  bool ended_ = false;
  std::wstring program_;
  std::vector<Switch> switches_;
  std::vector<std::wstring> args_;
  IMPLEMENT_REFCOUNTING(CommandLineImpl);
};

std::mutex g_global_lock;
CefRefPtr<CommandLineImpl> g_global;

// Builds the process's own command line on first use; the lock keeps two threads from creating two
// objects. Parsing must come before setReadOnly(true), because InitFromString does nothing on a
// read-only object.
CefRefPtr<CommandLineImpl> globalLine() {
  std::lock_guard<std::mutex> g(g_global_lock);
  if (!g_global) {
    g_global = new CommandLineImpl;
    g_global->InitFromString(GetCommandLineW());
    g_global->setReadOnly(true);
  }
  return g_global;
}

}  // namespace

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() { return new CommandLineImpl; }

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() { return globalLine().get(); }

namespace yrq {
// Opens the global line while the application's OnBeforeCommandLineProcessing runs, and closes it
// afterwards.
void setGlobalCommandLineWritable(bool writable) { globalLine()->setReadOnly(!writable); }
}  // namespace yrq
