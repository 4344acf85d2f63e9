// Parses arbitrary bytes as a message; whatever parses must write back and re-parse
// to the same message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ipc/wire/instruct.h"
#include "ipc/wire/pickle.h"

namespace {
bool sameValues(const zolv::zolv_value_list& a, const zolv::zolv_value_list& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const zolv::zolv_value& x = a.at(i);
    const zolv::zolv_value& y = b.at(i);
    if (x.type != y.type || x.boolValue != y.boolValue || x.intValue != y.intValue || x.int64Value != y.int64Value ||
        x.stringValue != y.stringValue || x.wstringValue != y.wstringValue)
      return false;
    if (x.doubleValue != y.doubleValue && !(x.doubleValue != x.doubleValue && y.doubleValue != y.doubleValue))
      return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zolv::Pickle view(data, size);
  zolv::Instruct m;
  if (!zolv::Instruct::readPickle(view, m)) return 0;

  zolv::Pickle out;
  zolv::Instruct::writePickle(m, out);
  zolv::Pickle again(out.data(), out.size());
  zolv::Instruct n;
  if (!zolv::Instruct::readPickle(again, n)) std::abort();
  if (n.kind != m.kind || n.transactionId != m.transactionId || n.requestId != m.requestId ||
      n.browserId != m.browserId || n.replyMarker != m.replyMarker || n.success != m.success ||
      n.newTransaction != m.newTransaction || n.reserved != m.reserved || n.oneWay != m.oneWay || n.name != m.name ||
      !sameValues(n.values, m.values))
    std::abort();
  return 0;
}
