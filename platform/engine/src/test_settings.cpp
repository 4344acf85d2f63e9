// Test interface: the settings the host initialised the engine with.
#include "engine.h"
#include "yrq_test.h"

CefSettings YrqTestInitSettings() {
  std::lock_guard<std::recursive_mutex> g(yrq::engine().lock);
  return yrq::engine().settings;
}
