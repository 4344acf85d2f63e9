#include "ipc/engines/unit_access.h"

#include "ipc/channel/ipc_manager.h"

namespace zolv {

bool sendOnUnit(int unitId, const char* data, size_t length) {
  std::shared_ptr<IPCUnit> unit = ipcManager.findUnit(unitId);
  return unit && unit->send(data, length);
}

bool sendOnUnit(const std::shared_ptr<IPCUnit>& unit, const char* data, size_t length) {
  return unit && !unit->peerClosed() && unit->send(data, length);
}

bool unitAlive(int unitId) {
  std::shared_ptr<IPCUnit> unit = ipcManager.findUnit(unitId);
  return unit && !unit->peerClosed();
}

int unitIdOf(const std::shared_ptr<IPCUnit>& unit) { return unit ? unit->id() : 0; }

int unitByNames(const wstring16& first, const wstring16& second) { return ipcManager.findUnitByNames(first, second); }

}  // namespace zolv
