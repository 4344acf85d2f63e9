#pragma once
// The engines' way to the channel units of ipcManager.
#include <memory>

#include "ipc/calls/call_engine.h"
#include "ipc/channel/ipc_unit.h"
#include "ipc/wire/wide.h"
#include "yrq_base.h"

namespace zolv {

// Writes on the registered unit of that id; false when it is gone or cannot queue.
bool sendOnUnit(int unitId, const char* data, size_t length);
// Writes on a unit held by the caller.
bool sendOnUnit(const std::shared_ptr<IPCUnit>& unit, const char* data, size_t length);
bool unitAlive(int unitId);
int unitIdOf(const std::shared_ptr<IPCUnit>& unit);
// The id of the unit with these names (this process's writing pipe first); 0 for none.
int unitByNames(const wstring16& first, const wstring16& second);

// Routes a unit's whole messages to the engine's onMessage and its end to onUnitClosed,
// on the unit's read thread. Both callbacks hold a reference to the engine, so it lives
// as long as a unit can still call it; the unit lets go of them when it closes or its
// peer goes.
template <class Engine>
void bindUnit(const std::shared_ptr<IPCUnit>& unit, Engine* engine) {
  if (!unit || !engine) return;
  const int unitId = unit->id();
  CefRefPtr<Engine> held(engine);
  unit->setOnMessage([held, unitId](const char* bytes, size_t length) { held->onMessage(unitId, bytes, length); });
  unit->setOnClosed([held](int32_t id) { held->onUnitClosed(id); });
}

}  // namespace zolv
