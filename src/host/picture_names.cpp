/*
 * Builds picture file names purely from its arguments, without looking at the disk. A start time
 * or an input stem gives the base name, and the last function adds the number and ending.
 */
#include "host/picture_names.h"

#include <cmath>
#include <cstdio>

namespace host {

std::string WallClockPictureName(std::time_t started, char modeKey) {
    std::tm local{};
    localtime_r(&started, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return std::string(text) + "_" + modeKey;
}

std::string InputTimePictureName(const std::string& stem, double seconds, char modeKey) {
    // A start before the input counts as 0. For 3725.67 s this gives 37256 tenths, printed as
    // 01-02-05.6.
    const long long tenths = seconds > 0 ? static_cast<long long>(std::floor(seconds * 10)) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "_%02lld-%02lld-%02lld.%lld_%c", tenths / 36000,
                  tenths / 600 % 60, tenths / 10 % 60, tenths % 10, modeKey);
    return stem + text;
}

std::string InputStem(const std::string& input) {
    // Only the first colon splits, so a file name may hold more; with no colon, file stays empty.
    const std::size_t colon = input.find(':');
    const std::string kind = input.substr(0, colon);
    const std::string file = colon == std::string::npos ? "" : input.substr(colon + 1);
    if (kind == "demo") {
        return "demo";
    }
    if (file == "-" || file.empty()) {
        return "stdin";
    }
    const std::string stem = std::filesystem::path(file).stem().string();
    return stem.empty() ? "stdin" : stem;
}

std::filesystem::path PictureFileChoice(const std::filesystem::path& directory,
                                        const std::string& name, bool partial, int n) {
    const std::string last = partial ? "_partial.png" : ".png";
    // The first choice carries no number.
    return directory / (n <= 1 ? name + last : name + "_" + std::to_string(n) + last);
}

}  // namespace host
