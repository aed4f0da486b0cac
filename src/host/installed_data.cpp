#include "host/installed_data.h"

namespace host {

std::filesystem::path InstalledDataDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    // SSTV_DATA_FROM_BINARY: the build's path of the data directory relative to the executable's.
    const std::filesystem::path data =
        (executable.parent_path() / SSTV_DATA_FROM_BINARY).lexically_normal();
    return std::filesystem::is_directory(data, error) ? data : std::filesystem::path{};
}

}  // namespace host
