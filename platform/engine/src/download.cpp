#include "download.h"

#include <atomic>

#include "internal.h"
#include "yrq_download_handler.h"

namespace yrq {
namespace {

// Also sets how often progress is reported and how soon a cancel takes effect, since both happen
// between chunks.
const size_t kWriteChunk = 16 * 1024;

// Atomic so that jobs created on different threads still get different ids.
std::atomic<uint32> g_next_download{1};

// What a download is at one moment; handed to the client, never changed.
struct DownloadState {
  uint32 id = 0;
  CefString url, mime, suggested, path;
  int64 total = 0, received = 0;
  bool in_progress = false, complete = false, canceled = false;
  CefTime start, end;
};

// A snapshot: item() makes a new one for each call to the client, so an item the client keeps does
// not change as the download goes on.
class DownloadItemImpl : public CefDownloadItem {
 public:
  explicit DownloadItemImpl(const DownloadState& s) : s_(s) {}
  bool IsValid() override { return true; }
  bool IsInProgress() override { return s_.in_progress; }
  bool IsComplete() override { return s_.complete; }
  bool IsCanceled() override { return s_.canceled; }
  int64 GetCurrentSpeed() override { return 0; }
  int GetPercentComplete() override {
    // 16384 of 40960 bytes gives 40. An empty body has no total to divide by, so it reads -1
    // (unknown) until it is complete and then 100.
    return s_.total > 0 ? static_cast<int>(s_.received * 100 / s_.total) : (s_.complete ? 100 : -1);
  }
  int64 GetTotalBytes() override { return s_.total; }
  int64 GetReceivedBytes() override { return s_.received; }
  CefTime GetStartTime() override { return s_.start; }
  CefTime GetEndTime() override { return s_.end; }
  CefString GetFullPath() override { return s_.path; }
  uint32 GetId() override { return s_.id; }
  CefString GetURL() override { return s_.url; }
  CefString GetSuggestedFileName() override { return s_.suggested; }
  CefString GetContentDisposition() override { return CefString(); }
  CefString GetMimeType() override { return s_.mime; }

 private:
  const DownloadState s_;
  IMPLEMENT_REFCOUNTING(DownloadItemImpl);
};

// The last part of the address's path, without query, or "download".
std::wstring suggestedName(const CefString& url) {
  std::wstring u = url.ToWString();
  // The query goes first because it may contain slashes: "/get?f=a/b" must give "get", not "b". An
  // address ending in a slash leaves no name and gets "download".
  size_t cut = u.find_first_of(L"?#");
  if (cut != std::wstring::npos) u.resize(cut);
  size_t slash = u.find_last_of(L"/\\:");
  std::wstring name = slash == std::wstring::npos ? u : u.substr(slash + 1);
  for (auto& c : name)
    if (wcschr(L"<>:\"/\\|?*", c) || c < 32) c = L'_';
  return name.empty() ? L"download" : name;
}

// Folder of downloads that name no path: the temp folder.
std::wstring defaultFolder() {
  wchar_t tmp[MAX_PATH];
  DWORD n = GetTempPathW(MAX_PATH, tmp);
  // The returned length leaves out the terminator, and the path ends in a backslash, so a file
  // name can be appended directly.
  return std::wstring(tmp, n);
}

class DownloadJob : public CefDownloadItemCallback {
 public:
  DownloadJob(CefRefPtr<HostBrowser> b, const LoadResult& r) : browser_(b), body_(r.body) {
    s_.id = g_next_download++;
    s_.url = r.url;
    s_.mime = CefString(r.mime);
    s_.suggested = suggestedName(r.url);
    s_.total = static_cast<int64>(r.body.size());
    s_.start = cefTimeNow();
  }

  void Cancel() override {
    logCall("CefDownloadItemCallback::Cancel", std::to_string(s_.id));
    // Only sets the flag, so it is valid from any thread; the client learns of the cancel later
    // through finish().
    cancel_ = true;
  }

  CefRefPtr<CefDownloadHandler> handler() {
    CefRefPtr<CefClient> c = browser_->GetClient();
    return c ? c->GetDownloadHandler() : nullptr;
  }
  CefRefPtr<CefDownloadItem> item() { return new DownloadItemImpl(s_); }
  const DownloadState& state() const { return s_; }

  // UI thread.
  void begin(const CefString& path, bool dialog) {
    std::wstring p = path.ToWString();
    if (dialog) {
      // The engine's save dialog would open here; it never blocks and takes the
      // offered path (or the suggested name) as given.
      if (p.empty()) p = defaultFolder() + s_.suggested.ToWString();
      logCall("save dialog default", narrow(p));
    } else if (p.empty()) {
      p = defaultFolder() + s_.suggested.ToWString();
    }
    s_.path = p;
    s_.in_progress = true;
    update();
    CefRefPtr<DownloadJob> self(this);
    // If the FILE thread takes no more tasks, write() will never run, so the download is ended
    // here and the client still gets a last update.
    if (!postTo(TID_FILE, [self] { self->write(); })) finish(false);
  }

 private:
  // FILE thread.
  void write() {
    HANDLE f = CreateFileW(s_.path.ToWString().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    bool ok = f != INVALID_HANDLE_VALUE;
    size_t done = 0;
    while (ok && done < body_.size() && !cancel_) {
      DWORD n = static_cast<DWORD>(std::min(kWriteChunk, body_.size() - done)), wrote = 0;
      ok = WriteFile(f, body_.data() + done, n, &wrote, nullptr) && wrote == n;
      done += n;
      CefRefPtr<DownloadJob> self(this);
      int64 received = static_cast<int64>(done);
      if (ok && done < body_.size()) postTo(TID_UI, [self, received] { self->progress(received); });
    }
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    ok = ok && !cancel_;
    if (!ok) DeleteFileW(s_.path.ToWString().c_str());
    CefRefPtr<DownloadJob> self(this);
    postTo(TID_UI, [self, ok] { self->finish(ok); });
  }

  // UI thread.
  void progress(int64 received) {
    if (s_.complete || s_.canceled) return;
    s_.received = received;
    update();
  }
  // A failed write and a client's cancel end the same way, as canceled. The state is final before
  // update(), so the client's last item already shows the end time and result.
  void finish(bool ok) {
    s_.in_progress = false;
    s_.end = cefTimeNow();
    if (ok) {
      s_.received = s_.total;
      s_.complete = true;
    } else {
      s_.canceled = true;
    }
    logCall(ok ? "download complete" : "download canceled", narrow(s_.path));
    update();
  }
  void update() {
    CefRefPtr<CefDownloadHandler> h = handler();
    // A closed browser gets no more updates, though the file is still written to the end.
    if (h && !browser_->closed()) h->OnDownloadUpdated(browser_.get(), item(), this);
  }

  CefRefPtr<HostBrowser> browser_;
  const std::vector<uint8_t> body_;
  DownloadState s_;  // UI thread (read by the FILE thread only for path and id, fixed by then)
  std::atomic<bool> cancel_{false};
  IMPLEMENT_REFCOUNTING(DownloadJob);
};

// The client's one-time permission to start. It owns a reference to the job, so if the client lets
// it go without calling Continue, the job can be freed and the download is logged as dropped.
class BeforeDownloadCallback : public CefBeforeDownloadCallback {
 public:
  explicit BeforeDownloadCallback(CefRefPtr<DownloadJob> job) : job_(job) {}
  ~BeforeDownloadCallback() override {
    if (!used_) logCall("download dropped", narrow(job_->state().url));
  }
  // Any thread, once.
  void Continue(const CefString& path, bool show_dialog) override {
    // The exchange lets exactly one call through, even when two threads call together; a later
    // call cannot start a second write or change the path.
    if (used_.exchange(true)) return;
    logCall("CefBeforeDownloadCallback::Continue", narrow(path) + "," + (show_dialog ? "1" : "0"));
    CefRefPtr<DownloadJob> job = job_;
    postTo(TID_UI, [job, path, show_dialog] { job->begin(path, show_dialog); });
  }

 private:
  CefRefPtr<DownloadJob> job_;
  std::atomic<bool> used_{false};
  IMPLEMENT_REFCOUNTING(BeforeDownloadCallback);
};

}  // namespace

void startDownload(CefRefPtr<HostBrowser> browser, const LoadResult& result) {
  CefRefPtr<DownloadJob> job = new DownloadJob(browser, result);
  CefRefPtr<CefDownloadHandler> h = job->handler();
  // Without a handler nobody could name a path or agree to the download, so it ends here and no
  // file is created.
  if (!h) {
    logCall("download dropped", narrow(result.url));
    return;
  }
  h->OnBeforeDownload(browser.get(), job->item(), job->state().suggested, new BeforeDownloadCallback(job));
}

}  // namespace yrq
