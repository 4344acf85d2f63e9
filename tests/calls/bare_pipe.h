#pragma once
// A bare message-mode pipe ping-pong: the floor that the call benchmark compares against,
// whole messages or the channel's 4120-byte packets, one pipe message each.
#include <windows.h>

#include <string>
#include <vector>

namespace calls_test {

// First byte of a message the echo swallows instead of writing back.
constexpr char kBareOneWay = '-';

// Serves one client on a new pipe of that name on a thread of its own: every message
// read is written back. A message of exactly one packet's size is a packet instead: the
// echo collects a packet run (as many as its chunk count field says) and then writes as
// many packets back. Ends when the client goes.
void startBareEcho(const std::wstring& name);

// Connects to an echo pipe (waiting for it to exist) and answers the mean round trip in
// microseconds of `rounds` messages of `size` bytes; negative on failure.
double bareRoundTrip(const std::wstring& name, int rounds, size_t size);

// The same with the packets that a message of `size` bytes takes on the channel: each
// round writes them all, one pipe message each, and reads as many back. The floor that
// the packet format sets.
double barePacketRoundTrip(const std::wstring& name, int rounds, size_t size);

// Connects to an echo pipe and answers how many one-way messages of `size` bytes per
// second it takes, the last one confirmed by a round trip; negative on failure.
double bareWritesPerSecond(const std::wstring& name, int count, size_t size);

}  // namespace calls_test
