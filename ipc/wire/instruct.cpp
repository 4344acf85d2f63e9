#include "ipc/wire/instruct.h"

#include "ipc/wire/pickle.h"

#include <utility>

namespace zolv {

void Instruct::setName(const char* text) { name.assign(text ? text : ""); }

namespace {
size_t padded(size_t n) { return (n + 3) / 4 * 4; }
}  // namespace

size_t Instruct::pickleSize(const Instruct& m) {
  // Nine fixed words, the name, the value count; each value its type word and content.
  size_t size = 9 * 4 + 4 + padded(m.name.size()) + 4;
  for (const zolv_value& v : m.values) {
    size += 4;
    switch (v.type) {
      case kValueBool:
      case kValueInt:
        size += 4;
        break;
      case kValueDouble:
      case kValueInt64:
        size += 8;
        break;
      case kValueString:
        size += 4 + padded(v.stringValue.size());
        break;
      case kValueWString:
        size += 4 + padded(v.wstringValue.size() * 2);
        break;
      default:
        break;
    }
  }
  return size;
}

void Instruct::writePickle(const Instruct& m, Pickle& p) {
  // Request id travels before browser id, the reverse of the field order.
  p.writeInt(m.kind);
  p.writeInt(m.transactionId);
  p.writeInt(m.requestId);
  p.writeInt(m.browserId);
  p.writeInt(m.replyMarker);
  p.writeBool(m.success);
  p.writeBool(m.newTransaction);
  p.writeBool(m.reserved);
  p.writeBool(m.oneWay);
  p.writeString(m.name);
  p.writeInt(static_cast<int32_t>(m.values.size()));
  for (const zolv_value& v : m.values) {
    p.writeInt(v.type);
    switch (v.type) {
      case kValueBool:
        p.writeBool(v.boolValue);
        break;
      case kValueInt:
        p.writeInt(v.intValue);
        break;
      case kValueDouble:
        p.writeDouble(v.doubleValue);
        break;
      case kValueString:
        p.writeString(v.stringValue);
        break;
      case kValueWString:
        p.writeString16(v.wstringValue);
        break;
      case kValueInt64:
        p.writeInt64(v.int64Value);
        break;
      default:
        break;
    }
  }
}

bool Instruct::readPickle(const Pickle& pickle, Instruct& m) {
  if (pickle.payloadSize() < 4) return false;
  PickleIterator it(pickle);
  // Each field is stored as soon as it is read; the first failure leaves the rest.
  if (!it.readInt(&m.kind) || !it.readInt(&m.transactionId) || !it.readInt(&m.requestId) || !it.readInt(&m.browserId) ||
      !it.readInt(&m.replyMarker) || !it.readBool(&m.success) || !it.readBool(&m.newTransaction) ||
      !it.readBool(&m.reserved) || !it.readBool(&m.oneWay))
    return false;
  std::string name;
  if (!it.readString(&name)) return false;
  m.setName(name.c_str());

  int32_t count = 0;
  if (!it.readInt(&count)) count = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Once nothing is left every further type read fails and adds nothing, so a huge
    // count with no values behind it ends here rather than spinning through it.
    if (it.atEnd()) break;
    int32_t type = 0;
    if (!it.readInt(&type)) type = 0;
    bool ok = true;
    switch (type) {
      case kValueBool: {
        bool b = false;
        ok = it.readBool(&b);
        m.values.appendBool(ok ? b : false);
        break;
      }
      case kValueInt: {
        int32_t v = 0;
        ok = it.readInt(&v);
        m.values.appendInt(ok ? v : 0);
        break;
      }
      case kValueDouble: {
        double v = 0.0;
        ok = it.readDouble(&v);
        m.values.appendDouble(ok ? v : 0.0);
        break;
      }
      case kValueString: {
        std::string s;
        ok = it.readString(&s);
        m.values.appendString(ok ? std::move(s) : std::string());
        break;
      }
      case kValueWString: {
        wstring16 s;
        ok = it.readString16(&s);
        m.values.appendWString(ok ? std::move(s) : wstring16());
        break;
      }
      case kValueInt64: {
        int64_t v = 0;
        ok = it.readInt64(&v);
        m.values.appendInt64(ok ? v : 0);
        break;
      }
      default:
        // Unknown codes carry no content; the next word is the next value's type.
        break;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace zolv
