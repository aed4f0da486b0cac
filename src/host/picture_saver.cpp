/*
 * Scales each finished picture to square pixels, names it and writes it as a PNG. The collector
 * decides when a picture is finished and calls save() with it, which files the result under either
 * the saved paths or the failure count.
 */
#include "host/picture_saver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "host/picture_names.h"
#include "host/snapshot.h"
#include "mode/mode_table.h"
#include "ui/receiver_view.h"

namespace host {
pc::ScreenImage ScaledToFourByThree(const pc::ScreenImage& picture, int screenWidth,
                                    int screenHeight) {
    // The whole screen fills a 4:3 display: a pixel is this many times as high as it is wide.
    const double pixelHeight = screenWidth * 3.0 / 4.0 / screenHeight;
    // Only the height changes: on a 320x200 screen a pixel is 1.2 times as high as wide, so 200
    // rows become 240.
    pc::ScreenImage scaled;
    scaled.width = picture.width;
    scaled.height = std::max(1, static_cast<int>(std::lround(picture.height * pixelHeight)));
    scaled.palette = picture.palette;
    scaled.pixels.resize(static_cast<std::size_t>(scaled.width) *
                         static_cast<std::size_t>(scaled.height));
    for (int y = 0; y < scaled.height; ++y) {
        // At 1.2, output rows 0 to 5 take source rows 0, 0, 1, 2, 3, 4.
        const int from = std::min(picture.height - 1, static_cast<int>(y / pixelHeight));
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(from) * picture.width,
                    picture.width,
                    scaled.pixels.begin() + static_cast<std::ptrdiff_t>(y) * scaled.width);
    }
    return scaled;
}

// The sink holds this, so the saver must stay at its address while the collector is in use.
PictureSaver::PictureSaver(std::filesystem::path directory, PictureNaming naming)
    : directory_(std::move(directory)),
      naming_(std::move(naming)),
      collector_([this](const ReceivedPicture& picture) { save(picture); }) {}

void PictureSaver::save(const ReceivedPicture& picture) {
    const char modeKey = kModeKeys[static_cast<std::size_t>(picture.mode)];
    // With a stem set, secondsIntoInput must hold a function, as it is called here.
    const std::string name =
        naming_.inputStem.empty()
            ? WallClockPictureName(picture.startedAt, modeKey)
            : InputTimePictureName(naming_.inputStem,
                                   naming_.secondsIntoInput(picture.startedAtMachineTime), modeKey);
    const bool partial = !ReceivedToItsLastLine(picture);
    std::string reason;
    if (const std::optional<std::filesystem::path> file = WriteNewPalettedPng(
            [&](int n) { return PictureFileChoice(directory_, name, partial, n); },
            ScaledToFourByThree(picture.area, picture.screenWidth, picture.screenHeight),
            &reason)) {
        // Only the first failure is printed, with the unnumbered file name; later ones just raise
        // the count.
        saved_.push_back(*file);
    } else if (failed_++ == 0) {
        std::fprintf(stderr, "sstv: cannot save the received picture to %s (%s)\n",
                     PictureFileChoice(directory_, name, partial, 1).string().c_str(),
                     reason.c_str());
    }
}

}  // namespace host
