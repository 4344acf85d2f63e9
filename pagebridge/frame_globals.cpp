// The page process's frame registries, built at load in this order and destroyed in
// reverse.
#include "pagebridge/frame_load_watches.h"
#include "pagebridge/frame_records.h"

DectetFrameLoad frameLoadWatches;
FrameRecordList frameRecords;
