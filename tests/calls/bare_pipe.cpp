#include "tests/calls/bare_pipe.h"

#include <thread>

namespace calls_test {

void startBareEcho(const std::wstring& name) {
  HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                                 1, 8192, 8192, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return;
  std::thread([pipe] {
    if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
      std::vector<char> buffer(1 << 17);
      for (;;) {
        DWORD got = 0;
        if (!ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) || got == 0) break;
        DWORD put = 0;
        if (!WriteFile(pipe, buffer.data(), got, &put, nullptr)) break;
      }
    }
    CloseHandle(pipe);
  }).detach();
}

double bareRoundTrip(const std::wstring& name, int rounds, size_t size) {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 500 && pipe == INVALID_HANDLE_VALUE; ++i) {
    pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (pipe == INVALID_HANDLE_VALUE) return -1;
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  std::vector<char> out(size, 'x'), in(size + 16);
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&a);
  for (int i = 0; i < rounds; ++i) {
    DWORD n = 0;
    if (!WriteFile(pipe, out.data(), static_cast<DWORD>(size), &n, nullptr)) return -1;
    size_t total = 0;
    while (total < size) {  // a big message may come in parts
      DWORD got = 0;
      BOOL ok = ReadFile(pipe, in.data(), static_cast<DWORD>(in.size()), &got, nullptr);
      if (!ok && GetLastError() != ERROR_MORE_DATA) return -1;
      total += got;
    }
  }
  QueryPerformanceCounter(&b);
  CloseHandle(pipe);
  return (b.QuadPart - a.QuadPart) * 1e6 / f.QuadPart / rounds;
}

}  // namespace calls_test
