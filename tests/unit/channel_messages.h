#pragma once
// The messages that the channel tests and their peer program exchange. A stream is
// named by a tag byte; its n-th message has the n-th of the sizes below, starts with the
// tag, and its other bytes follow from (tag, n, position), so the receiver can check
// length, order and content without being told.
#include <cstddef>
#include <cstdint>
#include <string>

namespace channel_test {

constexpr size_t kSizes[] = {1, 4097, 1 << 20};
constexpr int kRounds = 2;
constexpr int kStreamLength = kRounds * 3;

constexpr char kBurst = 'X';  // asks the peer to send streams 'c' and 'd' from two threads
constexpr char kPeerTags[] = {'c', 'd'};

inline char byteAt(char tag, int seq, size_t i) {
  return static_cast<char>((static_cast<unsigned char>(tag) * 31 + seq * 7 + i * 13 + (i >> 12)) & 0xFF);
}

inline std::string streamMessage(char tag, int seq) {
  std::string m(kSizes[seq % 3], '\0');
  m[0] = tag;
  for (size_t i = 1; i < m.size(); ++i) m[i] = byteAt(tag, seq, i);
  return m;
}

}  // namespace channel_test
