// The sample host in its driver mode, as a process of its own with real page processes:
// one run works every path of the sample (calls each way, the drag, the web control), and
// a second run on the same data folder finds what the first one kept.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "../../tests/support/running_host.h"

namespace {

using tessark_test::expectFields;
using tessark_test::field;
using tessark_test::Report;

const DWORD kRunBoundMs = 90000;

std::wstring tempFolder(const std::wstring& name) {
  wchar_t tmp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, tmp);
  return std::wstring(tmp) + name + std::to_wstring(GetCurrentProcessId());
}

void removeTree(const std::wstring& folder) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(path);
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(folder.c_str());
}

// The report file goes first on the command line, the driver's options after it.
Report drive(const std::wstring& data) {
  return tessark_test::runTestHost(L"sample_host", L"--drive --quiet --data \"" + data + L"\"", kRunBoundMs);
}

TEST(SampleHost, DrivenTwiceKeepsItsProfile) {
  const std::wstring data = tempFolder(L"sample_data");
  removeTree(data);

  const Report first = drive(data);
  expectFields(first, {
                          {"failed_step", ""},
                          // InitLibrary with render.exe: one page process per browser.
                          {"page_processes", "2"},
                          // The page's start: profile read, written, and the view's size from the host.
                          {"view.visits", "1"},
                          {"view.theme", "blue"},
                          {"view.size", "520x360"},
                          // One click each, answered by the host.
                          {"greetings", "1"},
                          {"theme_changes", "1"},
                          {"last_theme", "green"},
                          // The web control's page: its calls reach EchoCallbacks.
                          {"pings", "1"},
                          {"async_notes", "1"},
                          // The caption drag moved the window by what the mouse moved.
                          {"drags", "1"},
                          {"moved_by", "100,90"},
                          // The host's one-way call into the control's page after the drag.
                          {"control_heard", "viewMoved"},
                      });
  // The loop ended by itself as the last browser closed.
  EXPECT_EQ(first.count("loop_quit_by_bound"), 0u);
  // The host's call into the page after the drag, and the page's string result.
  EXPECT_EQ(field(first, "page_answer"), "page (theme green, visit 1) read: window moved to 180,170");

  const Report second = drive(data);
  expectFields(second, {
                           {"failed_step", ""},
                           {"view.visits", "2"},
                           {"view.theme", "green"},
                           {"last_theme", "plum"},
                       });
  removeTree(data);
}

}  // namespace
