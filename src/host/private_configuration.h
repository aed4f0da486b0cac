#pragma once
// A directory of the host's own holding a VGA configuration with a colour monitor, for runs that
// must not ask the user (the headless demo, `sstv decode`); removed again at the end.
#include <filesystem>

namespace host {

class PrivateConfiguration {
public:
    // Throws std::runtime_error with the reason when the directory or the file cannot be made.
    PrivateConfiguration();
    ~PrivateConfiguration();
    PrivateConfiguration(const PrivateConfiguration&) = delete;
    PrivateConfiguration& operator=(const PrivateConfiguration&) = delete;

    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path directory_;
};

}  // namespace host
