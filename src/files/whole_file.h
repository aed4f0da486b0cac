#pragma once
// Output files that appear whole or not at all: written under a temporary name in the target's
// directory and renamed over the target only once every byte has been written and sent to the
// disk, so that a full disk or a failed write never leaves a valid-looking truncated file behind.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace files {

// Why a file was not written, in a few words ("No space left on device"); empty when it was.
using WriteFailure = std::optional<std::string>;

// Hands write() a stream open on a new temporary file beside target; when write() returns true
// and the data is flushed and sent to the disk, renames it to target. Otherwise the temporary
// file is removed, target is left as it was, and the reason is returned.
WriteFailure WriteFileWhole(const std::filesystem::path& target,
                            const std::function<bool(std::FILE*)>& write);

// As WriteFileWhole, but never over a file: the data takes the first of the names nameFor(1),
// nameFor(2), ... (all in one directory) that no file holds at the moment it is renamed, taken
// atomically, so that processes writing at once never take one name.
struct NewFile {
    std::filesystem::path path;  // the name taken, when written
    WriteFailure failure;
};
NewFile WriteNewFileWhole(const std::function<std::filesystem::path(int)>& nameFor,
                          const std::function<bool(std::FILE*)>& write);

// Whether a file could be written at target, checked before any work is done: its directory
// exists and takes new files, and target is not a directory. Empty when it can; else the reason.
WriteFailure CheckOutputPlace(const std::filesystem::path& target);

// Whether new files can be written into the directory.
WriteFailure CheckOutputDirectory(const std::filesystem::path& directory);

}  // namespace files
