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
}  // namespace

extern "C" BOOL WINAPI packReadEntry(const wchar_t* packPath, const wchar_t* entryPath, void** data, int* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!packPath || !entryPath || !data || !size) return FALSE;
  try {
    quorvex::FileSource file;
    quorvex::PackReader pack;
    if (!file.open(packPath) || !pack.open(file)) return FALSE;
    const quorvex::PackEntry* entry = pack.find(entryPath, std::wcslen(entryPath));
    if (!entry || entry->size > static_cast<uint32_t>(INT_MAX)) return FALSE;
    void* buffer = buffers.allocate(entry->size);
    if (!buffer) return FALSE;
    if (!pack.read(*entry, buffer)) {
      buffers.release(buffer);
      return FALSE;
    }
    *data = buffer;
    *size = static_cast<int>(entry->size);
    return TRUE;
  } catch (...) {
    // Out of memory for a huge table: no exception crosses into the caller.
    return FALSE;
  }
}

extern "C" void WINAPI packFreeData(void* data) {
  if (data) buffers.release(data);
}

extern "C" LONG WINAPI packLiveBuffers() { return static_cast<LONG>(buffers.live()); }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
