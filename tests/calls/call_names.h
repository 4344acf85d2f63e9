#pragma once
// What the test host and the test page process say to each other.
namespace calls_test {

// Pipe names: the host writes "srv", the page writes "cli".
constexpr wchar_t kSrvFormat[] = L"\\\\.\\pipe\\srv_calls%lu_%d";
constexpr wchar_t kCliFormat[] = L"\\\\.\\pipe\\cli_calls%lu_%d";
// Set by the page process when its "hang" handler has started; %lu is its process id.
constexpr wchar_t kHangEventFormat[] = L"Local\\tessark_calls_hang_%lu";
// The page's echo pipe for the bare round trips of the benchmark, and the host's.
constexpr wchar_t kBarePageFormat[] = L"\\\\.\\pipe\\bare_page_%lu";
constexpr wchar_t kBareHostFormat[] = L"\\\\.\\pipe\\bare_host_%lu";
// The host's second echo pipe, for the page's packet floor after its bare round trips.
constexpr wchar_t kBareHostPacketFormat[] = L"\\\\.\\pipe\\bare_host_packets_%lu";

}  // namespace calls_test
