// Feeds arbitrary messages, as a page process could send them, to a call engine: none
// may crash it, and once its owner thread has run, no served or deferred entry is left.
// Input: chunks of [length byte][bytes]; a length byte with its top bit clear gets a
// correct size word put in front, so most chunks reach the message parser whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ipc/calls/call_engine.h"
#include "tests/support/task_loop.h"
#include "tests/support/test_engine.h"

namespace {

tessark_test::TaskLoop& owner() {
  static tessark_test::TaskLoop* loop = new tessark_test::TaskLoop;
  return *loop;
}

tessark_test::TestEngine& engine() {
  static tessark_test::TestEngine* e = [] {
    auto* made = new tessark_test::TestEngine([](int, const char*, size_t) { return true; }, owner(), 1);
    made->handlers["echo"] = [](const zolv::Instruct& request, zolv::Instruct& reply) {
      for (const zolv::zolv_value& v : request.values) reply.values.appendInt(v.intValue);
      return true;
    };
    return made;
  }();
  return *e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at < size) {
    const uint8_t head = data[at++];
    const size_t length = std::min<size_t>(head & 0x7F, size - at);
    std::vector<char> message;
    if (!(head & 0x80)) {
      const uint32_t word = static_cast<uint32_t>(length);
      message.resize(4);
      std::memcpy(message.data(), &word, 4);
    }
    message.insert(message.end(), data + at, data + at + length);
    at += length;
    engine().onMessage(1 + (head & 1), message.data(), message.size());
  }
  owner().drain();
  if (engine().servedCount() != 0 || engine().deferredCount() != 0 || engine().pendingCallCount() != 0) std::abort();
  return 0;
}
