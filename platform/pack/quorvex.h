#pragma once
// The pack library's interface as callers import it: by ordinal only (quorvex.def), with
// the standard Windows calling convention. Link the `quorvex` target to import it.
#include <windows.h>

#ifdef QUORVEX_BUILD
#define QUORVEX_API
// The library's own view of a one-byte result: the whole register it leaves behind.
#define QUORVEX_BOOL DWORD
#else
#define QUORVEX_API __declspec(dllimport)
#define QUORVEX_BOOL bool
#endif

extern "C" {
// Ordinal 2. Reads the whole entry entryPath of the pack file packPath. True: *data points
// to *size bytes owned by the library until packFreeData. False: *data is null, *size 0.
// The result is one byte (bool): the upper bytes of the register are undefined, and this
// stand-in leaves them non-zero, so a caller that reads a whole BOOL is caught.
QUORVEX_API QUORVEX_BOOL WINAPI packReadEntry(const wchar_t* packPath, const wchar_t* entryPath, void** data,
                                              int* size);
// Ordinal 4. Frees what packReadEntry gave; pointers it did not give, null and second
// frees are ignored.
QUORVEX_API void WINAPI packFreeData(void* data);
// Ordinal 100, diagnostics for tests: buffers given out and not yet freed.
QUORVEX_API LONG WINAPI packLiveBuffers();
}

namespace quorvex {
constexpr WORD kOrdinalReadEntry = 2;
constexpr WORD kOrdinalFreeData = 4;
constexpr WORD kOrdinalLiveBuffers = 100;
}  // namespace quorvex
