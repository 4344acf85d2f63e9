#pragma once
// The page's watches of its child frames' loading, added and removed by the page object.
// Renderer thread only: no lock. A watch outlives the document that added it, not its
// browser.
#include <cstdint>
#include <list>
#include <string>

struct FrameWatch {
  int32_t browserId;
  std::string framePath;  // of the watching frame
  uint32_t nameHash;      // of the watched child frame's name (UTF-8 bytes)
};

class DectetFrameLoad {
 public:
  virtual ~DectetFrameLoad() = default;

  // False, changing nothing, when the same watch exists.
  bool addWatch(int32_t browserId, const std::string& framePath, uint32_t nameHash);
  // False when there is no such watch.
  bool removeWatch(int32_t browserId, const std::string& framePath, uint32_t nameHash);
  bool matchWatch(int32_t browserId, const std::string& framePath, uint32_t nameHash) const;
  // The browser is gone: every watch of its frames goes with it.
  void forgetBrowser(int32_t browserId);

 private:
  std::list<FrameWatch>::const_iterator find(int32_t browserId, const std::string& framePath, uint32_t nameHash) const;

  std::list<FrameWatch> watches_;  // in the order of adding
};

extern DectetFrameLoad frameLoadWatches;
