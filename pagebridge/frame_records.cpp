#include "pagebridge/frame_records.h"

namespace {

const FrameRecord* findRecord(int32_t browserId, int64_t frameId) {
  for (const FrameRecord& r : frameRecords)
    if (r.browserId == browserId && r.frameId == frameId) return &r;
  return nullptr;
}

}  // namespace

bool addFrameRecord(int32_t browserId, int64_t frameId, const char* name) {
  if (findRecord(browserId, frameId)) return false;
  // A null name is stored as empty text, which findFrameRecord cannot tell from a missing record.
  frameRecords.push_back(FrameRecord{browserId, frameId, name ? name : ""});
  return true;
}

std::string findFrameRecord(int32_t browserId, int64_t frameId) {
  const FrameRecord* r = findRecord(browserId, frameId);
  return r ? r->name : std::string();
}

void removeFrameRecords(int32_t browserId) {
  frameRecords.remove_if([browserId](const FrameRecord& r) { return r.browserId == browserId; });
}
