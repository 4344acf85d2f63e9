#pragma once
// Names of the pipe pair of a page process's channel. Host process, on the engine thread
// that prepares page processes (the counters and the C library's generator live there).
#include <string>

// Three letters a to y, seeded from the time, a draw counter and the process id.
std::wstring randomPipeTag();

struct PipePairNames {
  std::wstring server;  // the host writes, the page reads
  std::wstring client;  // the page writes, the host reads
};

// The next pair, numbered by the page processes prepared so far (1 for the first).
PipePairNames nextPipePairNames();
