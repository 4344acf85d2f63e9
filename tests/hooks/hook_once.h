// One transaction that attaches or detaches one detour, naming only the calling thread.
#pragma once

#include "detours.h"

inline LONG hookOnce(bool attach, PVOID* real, PVOID detour) {
  if (LONG e = DetourTransactionBegin()) return e;
  DetourUpdateThread(GetCurrentThread());
  const LONG queued = attach ? DetourAttach(real, detour) : DetourDetach(real, detour);
  const LONG committed = DetourTransactionCommit();
  return queued ? queued : committed;
}
