#pragma once
// The sandbox-information record of this process: made while Tessark.dll loads (which in an
// ordinary process also switches data-execution prevention on for good), handed unchanged
// to the engine's execute-process and initialise calls, freed when the DLL unloads.
#include <cstdint>

namespace sandbox {

struct SandboxInfo {
  static constexpr uint32_t kMagic = 0x58424E53;  // "SNBX": lets the engine check what it got
  uint32_t magic = kMagic;
  uint32_t processId = 0;
  bool sandboxed = false;   // whether this process runs inside a sandbox: never here
  bool depEnabled = false;  // whether data-execution prevention is on for good after the load
};

// The record made at load; the engine calls take it as an opaque pointer. Valid from the
// DLL's global construction until its global destruction.
void* sandboxInfo();
bool isSandboxedProcess();

}  // namespace sandbox

// Exported by Tessark.dll (tessark.def) under its plain name. The result fills the whole
// register (0 or 1), so callers may read it as bool or BOOL.
extern "C" int __cdecl IsSandboxedProcess();
