#include "ipc/channel/ipc_manager.h"

#include <utility>

zolv::IPC_Manager ipcManager;

namespace zolv {

IPC_Manager::~IPC_Manager() {
  std::map<int32_t, std::shared_ptr<IPCUnit>> units;
  {
    std::lock_guard<CriticalSection> guard(lock_);
    units.swap(units_);
  }
}

std::shared_ptr<IPCUnit> IPC_Manager::createUnit(const std::wstring& firstName, const std::wstring& secondName,
                                                 IPCPipeClient::ServerCheck check) {
  auto unit = std::make_shared<IPCUnit>(firstName, secondName, std::move(check));
  bool refused;
  {
    std::lock_guard<CriticalSection> guard(lock_);
    refused = closed_;
    if (!refused) units_.emplace(unit->id(), unit);
  }
  if (refused) {
    unit->close();
    return unit;
  }
  // The peer may have come and gone before the unit was entered, and its removal then
  // found nothing: remove it now (the flag is set before that removal is tried).
  if (unit->peerClosed()) removeUnit(unit->id());
  return unit;
}

std::shared_ptr<IPCUnit> IPC_Manager::findUnit(int32_t id) {
  std::lock_guard<CriticalSection> guard(lock_);
  auto it = units_.find(id);
  return it == units_.end() ? nullptr : it->second;
}

int32_t IPC_Manager::findUnitByNames(const std::wstring& firstName, const std::wstring& secondName) {
  std::lock_guard<CriticalSection> guard(lock_);
  for (const auto& entry : units_) {
    if (entry.second->firstName() == firstName && entry.second->secondName() == secondName) return entry.first;
  }
  return 0;
}

void IPC_Manager::removeUnit(int32_t id) {
  std::shared_ptr<IPCUnit> gone;
  {
    std::lock_guard<CriticalSection> guard(lock_);
    auto it = units_.find(id);
    if (it == units_.end()) return;
    gone = std::move(it->second);
    units_.erase(it);
  }
  // `gone` may hold the last share: the unit is destroyed here, outside the lock.
}

void IPC_Manager::closeAll() {
  std::map<int32_t, std::shared_ptr<IPCUnit>> gone;
  {
    std::lock_guard<CriticalSection> guard(lock_);
    gone.swap(units_);
    closed_ = true;
  }
  for (auto& entry : gone) entry.second->closeAndNotify();
}

void IPC_Manager::reopen() {
  std::lock_guard<CriticalSection> guard(lock_);
  closed_ = false;
}

size_t IPC_Manager::size() {
  std::lock_guard<CriticalSection> guard(lock_);
  return units_.size();
}

}  // namespace zolv
