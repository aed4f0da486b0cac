#pragma once
// Pictures of the screen as 8-bit paletted PNG files: each pixel is its colour number, the
// palette the light that each number showed.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/video_adapter.h"

namespace host {

// Writes the image whole (see files/whole_file.h); false, with the reason when asked for, and no
// file left when it cannot be written.
bool WritePalettedPng(const std::filesystem::path& file, const pc::ScreenImage& image,
                      std::string* reason = nullptr);

// The same under the first name of nameFor(1), nameFor(2), ... that no file holds, taken
// atomically (see files::WriteNewFileWhole): the name taken, or nullopt with the reason.
std::optional<std::filesystem::path> WriteNewPalettedPng(
    const std::function<std::filesystem::path(int)>& nameFor, const pc::ScreenImage& image,
    std::string* reason = nullptr);

enum class SnapshotStatus { Written, NoGraphicsScreen, WriteFailed };

// The snapshot: the graphics screen as it stood just before the program last left graphics mode,
// or the screen now while it is still in graphics mode. Without one no file is written.
SnapshotStatus WriteSnapshot(const std::filesystem::path& file, std::string* reason = nullptr);

// The one-line warning for a snapshot that was not written.
std::string SnapshotWarning(SnapshotStatus status, const std::filesystem::path& file,
                            const std::string& reason = "");

}  // namespace host
