#include "platform/atl/default_string_manager.h"

#include <climits>
#include <cstdlib>

namespace atl {
namespace {

class DefaultStringManager final : public StringManager {
 public:
  DefaultStringManager() {
    // Starts above 1 so that releases balanced against GetNilString never free it.
    nil_.header = StringData{this, 0, 0, 2};
    nil_.terminator = 0;
  }

  StringData* Allocate(int nChars, int charSize) override {
    const size_t bytes = stringBlockBytes(nChars, charSize);
    if (!bytes) return nullptr;
    auto* data = static_cast<StringData*>(std::malloc(bytes));
    if (!data) return nullptr;
    *data = StringData{this, 0, nChars, 1};
    return data;
  }

  void Free(StringData* data) override {
    if (data != &nil_.header) std::free(data);
  }

  StringData* Reallocate(StringData* data, int nChars, int charSize) override {
    const size_t bytes = stringBlockBytes(nChars, charSize);
    if (!bytes || data == &nil_.header) return nullptr;
    auto* grown = static_cast<StringData*>(std::realloc(data, bytes));
    if (!grown) return nullptr;
    grown->allocLength = nChars;
    return grown;
  }

  StringData* GetNilString() override {
    nil_.header.addRef();
    return &nil_.header;
  }

  StringManager* Clone() override { return this; }

 private:
  // The terminator directly follows the header because chars() points just past it.
  struct Nil {
    StringData header;
    zolv::wchar16 terminator;
  } nil_;
};

}  // namespace

size_t stringBlockBytes(int nChars, int charSize) {
  if (nChars < 0 || charSize <= 0) return 0;
  const long long bytes = static_cast<long long>(sizeof(StringData)) + (static_cast<long long>(nChars) + 1) * charSize;
  return bytes > INT_MAX ? 0 : static_cast<size_t>(bytes);
}

StringManager* defaultStringManager() {
  // Never destroyed: strings in other globals may still name it during unload.
  static DefaultStringManager* manager = new DefaultStringManager;
  return manager;
}

}  // namespace atl
