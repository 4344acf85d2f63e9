#include "pagebridge/frame_load_watches.h"

// Child names with equal hashes count as the same watch, since the name itself is not kept.
std::list<FrameWatch>::const_iterator DectetFrameLoad::find(int32_t browserId, const std::string& framePath,
                                                            uint32_t nameHash) const {
  for (auto it = watches_.begin(); it != watches_.end(); ++it)
    if (it->browserId == browserId && it->nameHash == nameHash && it->framePath == framePath) return it;
  return watches_.end();
}

bool DectetFrameLoad::addWatch(int32_t browserId, const std::string& framePath, uint32_t nameHash) {
  if (find(browserId, framePath, nameHash) != watches_.end()) return false;
  watches_.push_back(FrameWatch{browserId, framePath, nameHash});
  return true;
}

bool DectetFrameLoad::removeWatch(int32_t browserId, const std::string& framePath, uint32_t nameHash) {
  auto it = find(browserId, framePath, nameHash);
  if (it == watches_.end()) return false;
  // addWatch admits no duplicates, so erasing one entry ends the watch.
  watches_.erase(it);
  return true;
}

bool DectetFrameLoad::matchWatch(int32_t browserId, const std::string& framePath, uint32_t nameHash) const {
  return find(browserId, framePath, nameHash) != watches_.end();
}

void DectetFrameLoad::forgetBrowser(int32_t browserId) {
  watches_.remove_if([browserId](const FrameWatch& w) { return w.browserId == browserId; });
}
