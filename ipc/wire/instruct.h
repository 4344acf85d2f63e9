#pragma once
// The message between the host and a page process.
#include <cstdint>
#include <memory>
#include <string>

#include "ipc/wire/value.h"

namespace zolv {

class Pickle;

enum InstructKind : int32_t {
  kInstructTwoWay = 0,
  kInstructReply = 1,
  // 2 to 5 are reserved: nobody sends them and receivers drop them.
  kInstructOneWay = 7,
  kInstructNotSent = 8,
};

class Instruct {
 public:
  Instruct() = default;
  virtual ~Instruct() = default;
  Instruct(const Instruct&) = default;
  Instruct(Instruct&&) noexcept = default;
  Instruct& operator=(const Instruct&) = default;
  Instruct& operator=(Instruct&&) noexcept = default;

  // The name is the text up to the first zero byte.
  void setName(const char* text);
  void setName(const std::string& text) { setName(text.c_str()); }

  // Payload bytes of the message's byte form.
  static size_t pickleSize(const Instruct& message);
  // Appends the message's byte form to a writable pickle.
  static void writePickle(const Instruct& message, Pickle& pickle);
  // Parses a pickle into a message; true when every item could be read.
  static bool readPickle(const Pickle& pickle, Instruct& message);

  int32_t kind = kInstructNotSent;
  std::string name;
  int32_t transactionId = 0;
  int32_t browserId = 0;
  int32_t requestId = 0;
  int32_t replyMarker = 0;
  bool success = false;
  bool newTransaction = true;
  bool reserved = false;
  bool oneWay = false;
  zolv_value_list values;
};

using InstructPtr = std::shared_ptr<Instruct>;

}  // namespace zolv
