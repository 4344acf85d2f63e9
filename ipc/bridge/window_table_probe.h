#pragma once
// Whether the host has handed over its window function table. The host tables install
// the probe; until then no table is set.
#include <functional>

namespace zolv {
void setWindowTableProbe(std::function<bool()> probe);
bool windowTableSet();
}  // namespace zolv
