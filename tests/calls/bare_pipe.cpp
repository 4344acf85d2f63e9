#include "tests/calls/bare_pipe.h"

#include <algorithm>
#include <thread>

#include "ipc/wire/packet.h"

namespace calls_test {
namespace {

// A packet header field (little-endian) at `offset`; the header layout is the channel's,
// written here by hand so that this file needs only the packet constants.
int32_t fieldAt(const char* packet, int offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(packet + offset);
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
void setField(std::vector<char>& packet, int offset, int32_t value) {
  for (int i = 0; i < 4; ++i) packet[size_t(offset + i)] = static_cast<char>(uint32_t(value) >> (8 * i));
}
constexpr int kChunkCountAt = 12, kChunkIndexAt = 16;

// Waits up to 5 s for the echo pipe and opens it in message mode.
HANDLE openEcho(const std::wstring& name) {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 500 && pipe == INVALID_HANDLE_VALUE; ++i) {
    pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) Sleep(10);
  }
  if (pipe == INVALID_HANDLE_VALUE) return pipe;
  // CreateFileW opens the client end in byte-read mode even on a message pipe; without this switch
  // a read could run several messages together.
  DWORD mode = PIPE_READMODE_MESSAGE;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  return pipe;
}

}  // namespace

void startBareEcho(const std::wstring& name) {
  HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX,
                                 PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 8192, 8192, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return;
  std::thread([pipe] {
    if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
      std::vector<char> buffer(1 << 17);
      for (;;) {
        // One whole message, however big; the buffer grows to the largest seen.
        size_t length = 0;
        for (;;) {
          DWORD got = 0;
          BOOL ok = ReadFile(pipe, buffer.data() + length, static_cast<DWORD>(buffer.size() - length), &got, nullptr);
          length += got;
          if (ok) break;
          if (GetLastError() != ERROR_MORE_DATA) {
            length = 0;
            break;
          }
          if (buffer.size() - length < (1 << 16)) buffer.resize(buffer.size() * 2);
        }
        if (length == 0) break;
        if (buffer[0] == kBareOneWay) continue;  // one-way: swallowed
        DWORD put = 0;
        if (length == size_t(zolv::kPacketSize)) {
          // A packet run: answered with as many packets once its last one is in.
          const int32_t count = fieldAt(buffer.data(), kChunkCountAt);
          if (fieldAt(buffer.data(), kChunkIndexAt) + 1 < count) continue;
          bool ok = true;
          for (int32_t i = 0; i < count && ok; ++i)
            ok = WriteFile(pipe, buffer.data(), DWORD(zolv::kPacketSize), &put, nullptr) != FALSE;
          if (!ok) break;
          continue;
        }
        if (!WriteFile(pipe, buffer.data(), static_cast<DWORD>(length), &put, nullptr)) break;
      }
    }
    CloseHandle(pipe);
  }).detach();
}

double bareRoundTrip(const std::wstring& name, int rounds, size_t size) {
  HANDLE pipe = openEcho(name);
  if (pipe == INVALID_HANDLE_VALUE) return -1;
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
  // Ticks to microseconds per round: 500000 ticks at 10000000 per second over 1000 rounds give 50.
  return (b.QuadPart - a.QuadPart) * 1e6 / f.QuadPart / rounds;
}

double barePacketRoundTrip(const std::wstring& name, int rounds, size_t size) {
  HANDLE pipe = openEcho(name);
  if (pipe == INVALID_HANDLE_VALUE) return -1;
  const int32_t count = zolv::chunkCountFor(static_cast<int32_t>(size));
  // Every packet is built once, as the channel builds them, before the clock starts.
  std::vector<std::vector<char>> packets(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    std::vector<char>& p = packets[static_cast<size_t>(i)];
    p.assign(zolv::kPacketSize, 'x');
    setField(p, 0, 1);  // message id
    setField(p, 4, static_cast<int32_t>(size));
    setField(p, 8, std::min(zolv::kChunkData, static_cast<int32_t>(size) - i * zolv::kChunkData));
    setField(p, kChunkCountAt, count);
    setField(p, kChunkIndexAt, i);
    setField(p, 20, i * zolv::kChunkData);
  }
  std::vector<char> in(8192);
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&a);
  for (int i = 0; i < rounds; ++i) {
    DWORD n = 0;
    for (const std::vector<char>& p : packets)
      if (!WriteFile(pipe, p.data(), DWORD(zolv::kPacketSize), &n, nullptr)) return -1;
    for (int32_t got = 0; got < count; ++got) {
      if (!ReadFile(pipe, in.data(), static_cast<DWORD>(in.size()), &n, nullptr)) return -1;
    }
  }
  QueryPerformanceCounter(&b);
  CloseHandle(pipe);
  return (b.QuadPart - a.QuadPart) * 1e6 / f.QuadPart / rounds;
}

double bareWritesPerSecond(const std::wstring& name, int count, size_t size) {
  HANDLE pipe = openEcho(name);
  if (pipe == INVALID_HANDLE_VALUE) return -1;
  std::vector<char> out(size, kBareOneWay), in(size + 16);
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&a);
  DWORD n = 0;
  for (int i = 0; i < count; ++i) {
    if (!WriteFile(pipe, out.data(), static_cast<DWORD>(size), &n, nullptr)) return -1;
  }
  // One round trip at the end: every write before it has been read by then.
  out[0] = 'x';
  DWORD got = 0;
  if (!WriteFile(pipe, out.data(), static_cast<DWORD>(size), &n, nullptr) ||
      !ReadFile(pipe, in.data(), static_cast<DWORD>(in.size()), &got, nullptr))
    return -1;
  QueryPerformanceCounter(&b);
  CloseHandle(pipe);
  // The closing round trip is in the time but not in count, so its share shrinks as count grows.
  return count / ((b.QuadPart - a.QuadPart) / double(f.QuadPart));
}

}  // namespace calls_test
