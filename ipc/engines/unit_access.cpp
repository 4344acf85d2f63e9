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

void bindUnit(const std::shared_ptr<IPCUnit>& unit, CombinThreadComit* engine) {
  if (!unit) return;
  const int unitId = unit->id();
  // Plain pointer: the engines live as long as the process.
  unit->setOnMessage([engine, unitId](const char* bytes, size_t length) { engine->onMessage(unitId, bytes, length); });
  unit->setOnClosed([engine](int32_t id) { engine->onUnitClosed(id); });
}

}  // namespace zolv
