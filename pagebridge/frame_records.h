#pragma once
// The names under which child frames are known: the name a frame had at its first load
// start, kept for the life of its browser. Renderer thread only: no lock.
#include <cstdint>
#include <list>
#include <string>

struct FrameRecord {
  int32_t browserId;
  int64_t frameId;
  std::string name;  // UTF-8
};

typedef std::list<FrameRecord> FrameRecordList;
extern FrameRecordList frameRecords;

// False, leaving the record as it is, when (browser, frame) is recorded already.
bool addFrameRecord(int32_t browserId, int64_t frameId, const char* name);
// The recorded name; empty when there is no record.
std::string findFrameRecord(int32_t browserId, int64_t frameId);
// The browser is gone: its frames' records go with it.
void removeFrameRecords(int32_t browserId);
