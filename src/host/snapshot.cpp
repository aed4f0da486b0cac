// Snapshots through libpng.
#include "host/snapshot.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/whole_file.h"

namespace host {
namespace {

constexpr int kBitDepth = 8;
// Screens of a few colours in long runs: zlib's level 3 takes a quarter of the default level's
// time, for files of 5 to 15 KB instead of 3 to 10 KB.
constexpr int kCompressionLevel = 3;
// zlib's smallest hash tables and symbol buffer that still find these screens' runs: a fifth
// fewer instructions than its default of 8, for files of the same size within 1 %.
constexpr int kCompressionMemoryLevel = 4;

// libpng's complaints become the reason we give, instead of lines of its own on standard error.
void keepError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp to here; nothing with a destructor is created after setjmp.
bool writePng(png_structp png, png_infop info, std::FILE* out, const pc::ScreenImage& image,
              const std::vector<png_color>& palette) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), kBitDepth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    png_set_compression_level(png, kCompressionLevel);
    png_set_compression_mem_level(png, kCompressionMemoryLevel);
    // writeImage has checked every colour number against the palette at once; libpng's own check
    // goes through the pixels one by one.
    png_set_check_for_invalid_index(png, -1);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.pixels.data() +
                               static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width));
    }
    png_write_end(png, nullptr);
    return true;
}

// The image through libpng into a stream; false when it is no picture, with the reason in
// pngError when libpng gave one.
bool writeImage(std::FILE* out, const pc::ScreenImage& image, std::string& pngError) {
    if (image.width <= 0 || image.height <= 0 || image.palette.empty() ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        pngError = "no picture to write";
        return false;
    }
    if (std::ranges::max(image.pixels) >= image.palette.size()) {
        pngError = "a colour number beyond the palette";
        return false;
    }
    std::vector<png_color> palette;
    for (const pc::Rgb& light : image.palette) {
        palette.push_back({light.red, light.green, light.blue});
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, &keepError, &ignoreWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    const bool written = info != nullptr && writePng(png, info, out, image, palette);
    const int streamError = errno;
    png_destroy_write_struct(&png, &info);
    if (!written && std::ferror(out) != 0) {
        // The stream's own reason (a full disk) says more than libpng's "Write Error".
        pngError.clear();
        errno = streamError;
    }
    return written;
}

}  // namespace

bool WritePalettedPng(const std::filesystem::path& file, const pc::ScreenImage& image,
                      std::string* reason) {
    std::string pngError;
    const files::WriteFailure failure = files::WriteFileWhole(
        file, [&](std::FILE* out) { return writeImage(out, image, pngError); });
    if (failure && reason != nullptr) {
        *reason = pngError.empty() ? *failure : pngError;
    }
    return !failure;
}

std::optional<std::filesystem::path> WriteNewPalettedPng(
    const std::function<std::filesystem::path(int)>& nameFor, const pc::ScreenImage& image,
    std::string* reason) {
    std::string pngError;
    const files::NewFile written = files::WriteNewFileWhole(
        nameFor, [&](std::FILE* out) { return writeImage(out, image, pngError); });
    if (written.failure) {
        if (reason != nullptr) {
            *reason = pngError.empty() ? *written.failure : pngError;
        }
        return std::nullopt;
    }
    return written.path;
}

SnapshotStatus WriteSnapshot(const std::filesystem::path& file, std::string* reason) {
    const std::optional<pc::ScreenImage> screen = pc::video().lastGraphicsScreen();
    if (!screen) {
        return SnapshotStatus::NoGraphicsScreen;
    }
    return WritePalettedPng(file, *screen, reason) ? SnapshotStatus::Written
                                                   : SnapshotStatus::WriteFailed;
}

std::string SnapshotWarning(SnapshotStatus status, const std::filesystem::path& file,
                            const std::string& reason) {
    switch (status) {
        case SnapshotStatus::Written:
            break;
        case SnapshotStatus::NoGraphicsScreen:
            return "sstv: warning: the program showed no graphics screen; no snapshot written to " +
                   file.string();
        case SnapshotStatus::WriteFailed:
            return "sstv: cannot write the snapshot " + file.string() +
                   (reason.empty() ? std::string() : " (" + reason + ")");
    }
    return "";
}

}  // namespace host
