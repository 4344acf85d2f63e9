// CefListValue, CefDictionaryValue and CefBinaryValue, and their byte form.
#include <cstring>
#include <map>

#include "wire.h"

namespace {

// Implements the three value types and turns lists and dictionaries into bytes and back.
// Containers hold Var slots; setters copy the nested objects they store, while getters hand out
// the stored object itself, so changes to a fetched child show in its parent. Writer and Reader
// walk nested containers by recursion. Each entry is a type tag followed by its payload, and the
// switches on both sides must agree on every payload. A null list or dictionary is written as an
// empty one.
class BinaryValueImpl : public CefBinaryValue {
 public:
  explicit BinaryValueImpl(std::vector<uint8_t> d) : data_(std::move(d)) {}
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  CefRefPtr<CefBinaryValue> Copy() override { return new BinaryValueImpl(data_); }
  size_t GetSize() override { return data_.size(); }
  size_t GetData(void* buffer, size_t buffer_size, size_t offset) override {
    // Copies what fits between offset and the end: with 10 bytes, offset 8 and a buffer of 16, n
    // is 2. An offset at or behind the end gives 0, so the subtraction below can't wrap.
    if (!buffer || offset >= data_.size()) return 0;
    size_t n = std::min(buffer_size, data_.size() - offset);
    std::memcpy(buffer, data_.data() + offset, n);
    return n;
  }

 private:
  std::vector<uint8_t> data_;
  IMPLEMENT_REFCOUNTING(BinaryValueImpl);
};

// One slot of a container.
struct Var {
  // Tells which of the other members counts. A fresh Var is a null value, which SetNull() and
  // growing a list rely on.
  CefValueType type = VTYPE_NULL;
  bool b = false;
  int i = 0;
  double d = 0;
  CefString s;
  CefRefPtr<CefBinaryValue> bin;
  CefRefPtr<CefDictionaryValue> dict;
  CefRefPtr<CefListValue> list;
};

// This and the containers' Copy() call each other until no nested value is left, so it is declared
// ahead of the classes and defined after them.
Var copyVar(const Var& v);

class DictionaryValueImpl : public CefDictionaryValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override {
    CefRefPtr<DictionaryValueImpl> c = new DictionaryValueImpl;
    for (auto& kv : map_) {
      if (exclude_empty_children && ((kv.second.type == VTYPE_LIST && kv.second.list->GetSize() == 0) ||
                                     (kv.second.type == VTYPE_DICTIONARY && kv.second.dict->GetSize() == 0)))
        continue;
      c->map_[kv.first] = copyVar(kv.second);
    }
    return c.get();
  }
  size_t GetSize() override { return map_.size(); }
  bool Clear() override {
    map_.clear();
    return true;
  }
  bool HasKey(const CefString& key) override { return map_.count(key) != 0; }
  bool GetKeys(KeyList& keys) override {
    for (auto& kv : map_) keys.push_back(kv.first);
    return true;
  }
  bool Remove(const CefString& key) override { return map_.erase(key) != 0; }
  CefValueType GetType(const CefString& key) override {
    auto it = map_.find(key);
    return it == map_.end() ? VTYPE_INVALID : it->second.type;
  }
  bool GetBool(const CefString& key) override {
    const Var* v = get(key, VTYPE_BOOL);
    return v && v->b;
  }
  int GetInt(const CefString& key) override {
    const Var* v = get(key, VTYPE_INT);
    return v ? v->i : 0;
  }
  double GetDouble(const CefString& key) override {
    auto it = map_.find(key);
    if (it == map_.end()) return 0;
    if (it->second.type == VTYPE_DOUBLE) return it->second.d;
    if (it->second.type == VTYPE_INT) return it->second.i;
    return 0;
  }
  CefString GetString(const CefString& key) override {
    const Var* v = get(key, VTYPE_STRING);
    return v ? v->s : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) override {
    const Var* v = get(key, VTYPE_BINARY);
    return v ? v->bin : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override {
    const Var* v = get(key, VTYPE_DICTIONARY);
    return v ? v->dict : nullptr;
  }
  CefRefPtr<CefListValue> GetList(const CefString& key) override {
    const Var* v = get(key, VTYPE_LIST);
    return v ? v->list : nullptr;
  }
  bool SetNull(const CefString& key) override {
    map_[key] = Var();
    return true;
  }
  bool SetBool(const CefString& key, bool value) override {
    Var v;
    v.type = VTYPE_BOOL;
    v.b = value;
    map_[key] = v;
    return true;
  }
  bool SetInt(const CefString& key, int value) override {
    Var v;
    v.type = VTYPE_INT;
    v.i = value;
    map_[key] = v;
    return true;
  }
  bool SetDouble(const CefString& key, double value) override {
    Var v;
    v.type = VTYPE_DOUBLE;
    v.d = value;
    map_[key] = v;
    return true;
  }
  bool SetString(const CefString& key, const CefString& value) override {
    Var v;
    v.type = VTYPE_STRING;
    v.s = value;
    map_[key] = v;
    return true;
  }
  bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value) override {
    if (!value) return false;
    Var v;
    v.type = VTYPE_BINARY;
    v.bin = value->Copy();
    map_[key] = v;
    return true;
  }
  bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) override {
    if (!value) return false;
    Var v;
    v.type = VTYPE_DICTIONARY;
    v.dict = value->Copy(false);
    map_[key] = v;
    return true;
  }
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value) override {
    if (!value) return false;
    Var v;
    v.type = VTYPE_LIST;
    v.list = value->Copy();
    map_[key] = v;
    return true;
  }

 private:
  const Var* get(const CefString& key, CefValueType t) {
    auto it = map_.find(key);
    return it != map_.end() && it->second.type == t ? &it->second : nullptr;
  }
  std::map<CefString, Var> map_;
  IMPLEMENT_REFCOUNTING(DictionaryValueImpl);
};

class ListValueImpl : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return false; }
  bool IsReadOnly() override { return false; }
  CefRefPtr<CefListValue> Copy() override {
    CefRefPtr<ListValueImpl> c = new ListValueImpl;
    for (auto& v : items_) c->items_.push_back(copyVar(v));
    return c.get();
  }
  bool SetSize(size_t size) override {
    items_.resize(size);
    return true;
  }
  size_t GetSize() override { return items_.size(); }
  bool Clear() override {
    items_.clear();
    return true;
  }
  bool Remove(int index) override {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return false;
    items_.erase(items_.begin() + index);
    return true;
  }
  CefValueType GetType(int index) override {
    const Var* v = at(index);
    return v ? v->type : VTYPE_INVALID;
  }
  bool GetBool(int index) override {
    const Var* v = at(index, VTYPE_BOOL);
    return v && v->b;
  }
  int GetInt(int index) override {
    const Var* v = at(index, VTYPE_INT);
    return v ? v->i : 0;
  }
  double GetDouble(int index) override {
    const Var* v = at(index);
    if (!v) return 0;
    if (v->type == VTYPE_DOUBLE) return v->d;
    if (v->type == VTYPE_INT) return v->i;
    return 0;
  }
  CefString GetString(int index) override {
    const Var* v = at(index, VTYPE_STRING);
    return v ? v->s : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(int index) override {
    const Var* v = at(index, VTYPE_BINARY);
    return v ? v->bin : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(int index) override {
    const Var* v = at(index, VTYPE_DICTIONARY);
    return v ? v->dict : nullptr;
  }
  CefRefPtr<CefListValue> GetList(int index) override {
    const Var* v = at(index, VTYPE_LIST);
    return v ? v->list : nullptr;
  }
  bool SetNull(int index) override { return put(index, Var()); }
  bool SetBool(int index, bool value) override {
    Var v;
    v.type = VTYPE_BOOL;
    v.b = value;
    return put(index, v);
  }
  bool SetInt(int index, int value) override {
    Var v;
    v.type = VTYPE_INT;
    v.i = value;
    return put(index, v);
  }
  bool SetDouble(int index, double value) override {
    Var v;
    v.type = VTYPE_DOUBLE;
    v.d = value;
    return put(index, v);
  }
  bool SetString(int index, const CefString& value) override {
    Var v;
    v.type = VTYPE_STRING;
    v.s = value;
    return put(index, v);
  }
  bool SetBinary(int index, CefRefPtr<CefBinaryValue> value) override {
    if (!value) return false;
    Var v;
    v.type = VTYPE_BINARY;
    v.bin = value->Copy();
    return put(index, v);
  }
  bool SetDictionary(int index, CefRefPtr<CefDictionaryValue> value) override {
    if (!value) return false;
    Var v;
    v.type = VTYPE_DICTIONARY;
    v.dict = value->Copy(false);
    return put(index, v);
  }
  bool SetList(int index, CefRefPtr<CefListValue> value) override {
    if (!value) return false;
    Var v;
    v.type = VTYPE_LIST;
    v.list = value->Copy();
    return put(index, v);
  }

 private:
  const Var* at(int index) {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
    return &items_[index];
  }
  const Var* at(int index, CefValueType t) {
    const Var* v = at(index);
    return v && v->type == t ? v : nullptr;
  }
  bool put(int index, const Var& v) {
    if (index < 0) return false;
    // Fills any gap with nulls: a put at index 5 in a list of 2 gives 6 slots, with 2 to 4 null.
    if (static_cast<size_t>(index) >= items_.size()) items_.resize(index + 1);
    items_[index] = v;
    return true;
  }
  std::vector<Var> items_;
  IMPLEMENT_REFCOUNTING(ListValueImpl);
};

Var copyVar(const Var& v) {
  // This shares the nested objects with v; the lines below swap each for a copy of its own.
  Var c = v;
  if (v.bin) c.bin = v.bin->Copy();
  if (v.dict) c.dict = v.dict->Copy(false);
  if (v.list) c.list = v.list->Copy();
  return c;
}

}  // namespace

CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t size) {
  // Null data is fine with size 0 and gives an empty value, which Reader counts on for an empty
  // vector. The bytes are copied, so the caller keeps its buffer.
  if (!data && size) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return new BinaryValueImpl(std::vector<uint8_t>(p, p + size));
}
CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() { return new DictionaryValueImpl; }
CefRefPtr<CefListValue> CefListValue::Create() { return new ListValueImpl; }

namespace yrq {

namespace {
// Bounds the recursion in Reader, so deeply nested input can't use up the stack. The outermost
// value has depth 0 by default; a container at depth 64 is read, one at 65 fails.
const int kMaxDepth = 64;

// One typed entry of a list (int key) or dictionary (text key).
template <class Container, class Key>
void writeEntry(Writer& w, CefRefPtr<Container> c, const Key& k) {
  CefValueType t = c->GetType(k);
  w.u8(static_cast<uint8_t>(t));
  switch (t) {
    case VTYPE_BOOL:
      w.boolean(c->GetBool(k));
      break;
    case VTYPE_INT:
      w.i32(c->GetInt(k));
      break;
    case VTYPE_DOUBLE:
      w.f64(c->GetDouble(k));
      break;
    case VTYPE_STRING:
      w.str(c->GetString(k));
      break;
    case VTYPE_BINARY: {
      CefRefPtr<CefBinaryValue> b = c->GetBinary(k);
      std::vector<uint8_t> d(b->GetSize());
      if (!d.empty()) b->GetData(d.data(), d.size(), 0);
      w.bytes(d.data(), d.size());
      break;
    }
    case VTYPE_DICTIONARY:
      w.dict(c->GetDictionary(k));
      break;
    case VTYPE_LIST:
      w.list(c->GetList(k));
      break;
    default:
      break;
  }
}
}  // namespace

void Writer::list(CefRefPtr<CefListValue> v) {
  size_t n = v ? v->GetSize() : 0;
  // The list [true, 7] takes 11 bytes: 4 for the count, 1 + 1 for the boolean and 1 + 4 for the
  // int.
  u32(static_cast<uint32_t>(n));
  for (size_t k = 0; k < n; ++k) writeEntry(*this, v, static_cast<int>(k));
}

void Writer::dict(CefRefPtr<CefDictionaryValue> v) {
  CefDictionaryValue::KeyList keys;
  if (v) v->GetKeys(keys);
  u32(static_cast<uint32_t>(keys.size()));
  for (auto& k : keys) {
    // Each entry is key, tag, payload. A dictionary with a = 7 takes 4 + 6 + 1 + 4 = 15 bytes, the
    // key being a length and one 2-byte unit.
    str(k);
    writeEntry(*this, v, k);
  }
}

bool Reader::readValueInto(CefRefPtr<CefListValue> l, int index, CefRefPtr<CefDictionaryValue> d, const CefString& key,
                           int depth) {
  CefValueType t = static_cast<CefValueType>(u8());
  if (failed_) return false;
  switch (t) {
    case VTYPE_NULL:
      return l ? l->SetNull(index) : d->SetNull(key);
    case VTYPE_BOOL: {
      bool b = boolean();
      return l ? l->SetBool(index, b) : d->SetBool(key, b);
    }
    case VTYPE_INT: {
      int i = i32();
      return l ? l->SetInt(index, i) : d->SetInt(key, i);
    }
    case VTYPE_DOUBLE: {
      double x = f64();
      return l ? l->SetDouble(index, x) : d->SetDouble(key, x);
    }
    case VTYPE_STRING: {
      CefString s = str();
      return l ? l->SetString(index, s) : d->SetString(key, s);
    }
    case VTYPE_BINARY: {
      std::vector<uint8_t> b = bytes();
      CefRefPtr<CefBinaryValue> bv = CefBinaryValue::Create(b.data(), b.size());
      return l ? l->SetBinary(index, bv) : d->SetBinary(key, bv);
    }
    case VTYPE_DICTIONARY: {
      CefRefPtr<CefDictionaryValue> sub = dict(depth + 1);
      if (!sub) return false;
      return l ? l->SetDictionary(index, sub) : d->SetDictionary(key, sub);
    }
    case VTYPE_LIST: {
      CefRefPtr<CefListValue> sub = list(depth + 1);
      if (!sub) return false;
      return l ? l->SetList(index, sub) : d->SetList(key, sub);
    }
    default:
      failed_ = true;
      return false;
  }
}

CefRefPtr<CefListValue> Reader::list(int depth) {
  if (depth > kMaxDepth) {
    failed_ = true;
    return nullptr;
  }
  uint32_t n = u32();
  if (failed_ || n > n_ - pos_) {
    failed_ = true;
    return nullptr;
  }
  CefRefPtr<CefListValue> l = CefListValue::Create();
  for (uint32_t i = 0; i < n; ++i) {
    if (!readValueInto(l, static_cast<int>(i), nullptr, CefString(), depth)) {
      failed_ = true;
      return nullptr;
    }
  }
  return l;
}

CefRefPtr<CefDictionaryValue> Reader::dict(int depth) {
  if (depth > kMaxDepth) {
    failed_ = true;
    return nullptr;
  }
  uint32_t n = u32();
  if (failed_ || n > n_ - pos_) {
    failed_ = true;
    return nullptr;
  }
  CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
  for (uint32_t i = 0; i < n; ++i) {
    CefString key = str();
    if (failed_ || !readValueInto(nullptr, 0, d, key, depth)) {
      failed_ = true;
      return nullptr;
    }
  }
  return d;
}

}  // namespace yrq
