#pragma once
// The keys of rogue_peer's reports, shared by the rogue that writes them and the test that
// reads them, so that a key cannot mean two things.

namespace rogue_peer_report {

// Written as a peer of the host and as the host of a page process.
constexpr char kConnected[] = "connected";
constexpr char kInputs[] = "inputs";
constexpr char kRandomInputs[] = "random_inputs";
constexpr char kReplies[] = "replies";

// Written as a peer of the host.
constexpr char kOpenVictimPipe[] = "open_victim_pipe";
constexpr char kCreateVictimPipe[] = "create_victim_pipe";
constexpr char kSendMs[] = "send_ms";
constexpr char kForeignAnswered[] = "foreign_answered";
constexpr char kForeignServed[] = "foreign_served";
constexpr char kOwnRegistered[] = "own_registered";
constexpr char kOwnValue[] = "own_value";

// Written as the host of a page process.
constexpr char kRegistered[] = "registered";
constexpr char kEcho[] = "echo";

// Written by --squat.
constexpr char kSquatted[] = "squatted";
constexpr char kBytesRead[] = "bytes_read";

}  // namespace rogue_peer_report
