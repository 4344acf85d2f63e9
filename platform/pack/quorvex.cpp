// quorvex.dll: the pack library's two calls over the portable reader.
#include "platform/pack/quorvex.h"

#include <climits>
#include <cwchar>

#include "platform/pack/buffer_registry.h"
#include "platform/pack/file_source.h"
#include "platform/pack/pack_reader.h"

namespace {
// Lives as long as the library; buffers never freed by callers go with it at unload.
quorvex::BufferRegistry buffers;

// A bool in the low byte of the register; the rest is whatever a compiler may leave there.
constexpr DWORD kDirtyUpperBytes = 0x5A5A5A00u;
DWORD answer(bool ok) { return kDirtyUpperBytes | (ok ? 1u : 0u); }

bool readEntry(const wchar_t* packPath, const wchar_t* entryPath, void** data, int* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!packPath || !entryPath || !data || !size) return false;
  try {
    quorvex::FileSource file;
    quorvex::PackReader pack;
    if (!file.open(packPath) || !pack.open(file)) return false;
    const quorvex::PackEntry* entry = pack.find(entryPath, std::wcslen(entryPath));
    if (!entry || entry->size > static_cast<uint32_t>(INT_MAX)) return false;
    void* buffer = buffers.allocate(entry->size);
    if (!buffer) return false;
    if (!pack.read(*entry, buffer)) {
      buffers.release(buffer);
      return false;
    }
    *data = buffer;
    *size = static_cast<int>(entry->size);
    return true;
  } catch (...) {
    // Out of memory for a huge table: no exception crosses into the caller.
    return false;
  }
}

}  // namespace

extern "C" DWORD WINAPI packReadEntry(const wchar_t* packPath, const wchar_t* entryPath, void** data, int* size) {
  return answer(readEntry(packPath, entryPath, data, size));
}

extern "C" void WINAPI packFreeData(void* data) {
  if (data) buffers.release(data);
}

extern "C" LONG WINAPI packLiveBuffers() { return static_cast<LONG>(buffers.live()); }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
