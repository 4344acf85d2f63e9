#pragma once
// Packs every regular file under a folder, recursively, into one pack file.
#include <filesystem>
#include <string>

namespace packtool {

// Entry paths are the files' paths relative to the folder, in sorted order. A file in the
// folder that is the output itself is left out. False, with a reason, on any failure; no
// partial output is left behind.
bool packFolder(const std::filesystem::path& folder, const std::filesystem::path& out, std::string& error,
                size_t* entries = nullptr);

}  // namespace packtool
