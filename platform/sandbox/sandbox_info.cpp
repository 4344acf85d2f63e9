#include "platform/sandbox/sandbox_info.h"

#include <windows.h>

#include <memory>

namespace sandbox {
namespace {

// Owns the record for the life of the DLL: built during the DLL's global construction,
// before DllMain runs, and destroyed with the other globals at unload.
class SandboxRecord {
 public:
  SandboxRecord() : info_(std::make_unique<SandboxInfo>()) {
    info_->processId = GetCurrentProcessId();
    info_->sandboxed = false;
    if (!info_->sandboxed) {
      // Permanent for the process; fails harmlessly where DEP is already fixed by policy.
      SetProcessDEPPolicy(PROCESS_DEP_ENABLE);
      DWORD flags = 0;
      BOOL permanent = FALSE;
      info_->depEnabled =
          GetProcessDEPPolicy(GetCurrentProcess(), &flags, &permanent) && (flags & PROCESS_DEP_ENABLE) && permanent;
    }
  }
  SandboxInfo* get() const { return info_.get(); }

 private:
  std::unique_ptr<SandboxInfo> info_;
};

SandboxRecord record;

}  // namespace

void* sandboxInfo() { return record.get(); }

bool isSandboxedProcess() {
  const SandboxInfo* info = record.get();
  return info && info->sandboxed;
}

}  // namespace sandbox

extern "C" int __cdecl IsSandboxedProcess() { return sandbox::isSandboxedProcess() ? 1 : 0; }
