#pragma once
// An output that is one of the inputs would destroy it while it is read.
#include <filesystem>

namespace files {

// Both names exist and are the same file (device and inode), through links and symlinks alike.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace files
