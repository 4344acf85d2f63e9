/*
 * Keeps one process-wide probe, built on first use; while it is empty windowTableSet gives false.
 */
#include "ipc/bridge/window_table_probe.h"

namespace zolv {
namespace {
std::function<bool()>& probe() {
  static std::function<bool()> p;
  return p;
}
}  // namespace

void setWindowTableProbe(std::function<bool()> p) { probe() = std::move(p); }
bool windowTableSet() { return probe() && probe()(); }
}  // namespace zolv
