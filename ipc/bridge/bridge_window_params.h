#pragma once
// Window-creation parameters as pages send them: a JSON object text.
#include <cstdint>
#include <string>

struct BridgeWindowParams {
  int x = 0, y = 0, width = 0, height = 0;
  int min_cx = 0, min_cy = 0, max_cx = 0, max_cy = 0;
  std::string skin = "0";
  int alpha = 0;
  uint32_t ulStyle = 0, extra = 0, parentSign = 0;
  bool trans = true;
};

// A missing key keeps its default; one present with null reads as 0, an empty skin or
// trans false; flags read as numbers 0 and 1. Comments are allowed and text after the
// root value is ignored. False for a text that does not begin with a JSON value, a root
// that is neither an object nor null, or a value that does not convert to the type of
// its key.
bool parseBridgeWindowParams(const std::string& text, BridgeWindowParams* params);
