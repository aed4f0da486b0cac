/*
 * Chooses the line that explains why a run without a keyboard stopped at a key wait. The
 * constructor notes the state before the run, and text() compares it with the files and the screen
 * at the time of the call. A missing configuration is named first, then a dialog asked for with
 * /c, and otherwise the prompt on the screen is quoted.
 */
#include "host/key_wait_message.h"

#include "config/config_record.h"
#include "host/screen_text.h"
#include "platform/video_adapter.h"

namespace host {
namespace {

// A file the program would take its configuration from; a shorter one counts as missing.
bool configurationThere(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return !error && size >= kConfigRecordSize;
}

// A file that cannot be read gives the default time, so one missing both before and now compares
// as unchanged.
std::filesystem::file_time_type writtenAt(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_time_type time = std::filesystem::last_write_time(file, error);
    return error ? std::filesystem::file_time_type{} : time;
}

// Falls back to the directory as given when no absolute path can be made.
std::string shownName(const std::filesystem::path& directory) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(directory, error);
    return (error ? directory : absolute.lexically_normal()).string();
}

}  // namespace

// Only the first parameter is looked at for /c. The write time has to be taken here, before the
// program can save a new configuration.
KeyWaitMessage::KeyWaitMessage(std::filesystem::path directory,
                               const std::vector<std::string>& parameters, bool configurationHeld)
    : directory_(std::move(directory)),
      configurationHeld_(configurationHeld),
      dialogAsked_(!parameters.empty() &&
                   (parameters.front() == "/c" || parameters.front() == "/C")),
      configWrittenAt_(writtenAt(directory_ / kConfigFileName)) {}

std::string KeyWaitMessage::text() const {
    const std::filesystem::path file = directory_ / kConfigFileName;
    if (!configurationHeld_ && !configurationThere(file)) {
        return "sstv: the configuration dialog runs because " + shownName(directory_) + " has no " +
               kConfigFileName +
               ", and the key script has no key left for it; give --keys, run in a terminal, or "
               "copy an " +
               kConfigFileName + " there";
    }
    // An unchanged write time means that the dialog has not saved its file yet; once it has, the
    // wait is at a later prompt.
    if (dialogAsked_ && writtenAt(file) == configWrittenAt_) {
        return "sstv: the configuration dialog runs because /c asks for it, and the key script "
               "has no key left for it; give --keys or run in a terminal";
    }
    std::string where;
    // The prompt: the cursor's row, or the nearest row above it with text.
    for (int row = pc::video().cursor().row; row >= 0 && !pc::video().mode().graphics; --row) {
        const std::string prompt = TextRowUtf8(row);
        if (!prompt.empty()) {
            where = " at \"" + prompt + "\"";
            break;
        }
    }
    return "sstv: the program waits for a key" + where +
           " and the key script has none left; give --keys or run in a terminal";
}

}  // namespace host
