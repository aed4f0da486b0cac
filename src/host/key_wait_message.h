#pragma once
// What a run with nobody at the keyboard says when it ends because the program waits for a key:
// which screen waits, and what the user can do about it.
#include <filesystem>
#include <string>
#include <vector>

namespace host {

class KeyWaitMessage {
public:
    // Notes the configuration file in the program's directory as it is before the run; a
    // configuration held in memory is there for the whole run.
    KeyWaitMessage(std::filesystem::path directory, const std::vector<std::string>& parameters,
                   bool configurationHeld = false);

    // The line for standard error, as things stand now.
    std::string text() const;

private:
    std::filesystem::path directory_;
    bool configurationHeld_ = false;
    bool dialogAsked_ = false;
    std::filesystem::file_time_type configWrittenAt_{};
};

}  // namespace host
