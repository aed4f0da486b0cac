#pragma once
// The installed data directory (the driver files), found beside the running executable so that a
// relocated or staged installation finds its own.
#include <filesystem>

namespace host {

// The directory of the installed data, or empty when the executable has none beside it (as in
// the build tree).
std::filesystem::path InstalledDataDirectory();

}  // namespace host
