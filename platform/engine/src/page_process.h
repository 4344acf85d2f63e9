// Host side of one page process (or of the page side running inside the host in
// single-process mode): its start, its link, its end.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "link.h"
#include "yrq_app.h"

namespace yrq {

class PageProcess : public std::enable_shared_from_this<PageProcess> {
 public:
  explicit PageProcess(bool inHost);
  ~PageProcess();

  // UI thread. Calls OnBeforeChildProcessLaunch (UI), OnRenderProcessThreadCreated
  // (IO), then starts the process and its link (launcher thread). Messages sent
  // before the link is up are queued.
  void start();
  // Any thread. Queued until the link is up; dropped once the process ended.
  void send(const Bytes& message);
  // Asks the process to end and waits for it (bounded; then it is terminated).
  // Any engine thread but the link's own.
  void end();
  // Test trigger: TerminateProcess.
  bool kill();

  void addBrowser(int id);
  void removeBrowser(int id);  // UI thread; ends a page process without browsers
  bool hasBrowser(int id);

  bool inHost() const { return in_host_; }
  DWORD pid() const { return pid_; }
  bool ended();
  int number() const { return number_; }

 private:
  void launch(CefRefPtr<CefListValue> extra, CefRefPtr<CefCommandLine> cmd);  // launcher thread
  void linkUp(std::unique_ptr<Link> link, CefRefPtr<CefListValue> extra);
  void onBroken();    // link thread
  void terminated();  // UI thread

  bool in_host_;
  int number_ = 0;
  // Taken before lock_, keeps messages in order; the link is called under it only.
  // lock_ is held for state alone: an in-host link delivers at once, and the page
  // side takes the engine lock, which callers of ended() hold.
  std::mutex send_lock_;
  std::mutex lock_;
  std::unique_ptr<Link> link_;
  bool ready_ = false;
  bool failed_ = false;
  bool exiting_ = false;
  bool ended_ = false;
  bool killed_ = false;
  std::vector<Bytes> pending_;
  std::set<int> browsers_;
  std::set<int> served_;  // every browser this process served
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// Routes a message from a page side to the host's UI thread (any thread).
void dispatchFromPage(const std::shared_ptr<PageProcess>& from, Bytes message);

// Exit code of the ended page process that served a browser, -1 when unknown.
long pageExitCode(int browserId);

}  // namespace yrq
