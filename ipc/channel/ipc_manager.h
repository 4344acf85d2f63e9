#pragma once
// zolv::IPC_Manager: the process-wide registry of channel units, keyed by unit id.
// Used from the thread that prepares page processes, the UI and renderer threads and
// every unit's read thread; one lock makes each operation atomic. No unit is made or
// destroyed while the lock is held.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "ipc/channel/win_handle.h"
#include <string>

#include "ipc/channel/ipc_unit.h"

namespace zolv {

class IPC_Manager {
 public:
  IPC_Manager() = default;
  // Releases every unit still registered.
  virtual ~IPC_Manager();
  IPC_Manager(const IPC_Manager&) = delete;
  IPC_Manager& operator=(const IPC_Manager&) = delete;

  // Makes a unit (it starts its threads), registers it and answers it. After closeAll()
  // and until reopen() the unit is closed at once and not registered: nothing in this
  // process would serve what came over it.
  std::shared_ptr<IPCUnit> createUnit(const std::wstring& firstName, const std::wstring& secondName,
                                      IPCPipeClient::ServerCheck check = nullptr);
  // The unit with that id, or empty.
  std::shared_ptr<IPCUnit> findUnit(int32_t id);
  // The lowest id whose unit writes `firstName` and reads `secondName` (exact, case
  // sensitive), or 0.
  int32_t findUnitByNames(const std::wstring& firstName, const std::wstring& secondName);
  // Unregisters the unit; the registry's share is released after the lock.
  void removeUnit(int32_t id);
  // Closes and unregisters every unit, so that peers waiting on this process are
  // answered by their broken pipe instead of waiting on.
  void closeAll();
  // The engine starts again in this process: units are made as usual.
  void reopen();
  size_t size();

 private:
  // A critical section, not std::mutex: that one gets a kernel event on its first
  // contention here, which then lives as long as the process.
  CriticalSection lock_;  // units_, closed_
  std::map<int32_t, std::shared_ptr<IPCUnit>> units_;
  bool closed_ = false;
};

}  // namespace zolv

// The process's channel registry; built at load, destroyed at unload.
extern zolv::IPC_Manager ipcManager;
