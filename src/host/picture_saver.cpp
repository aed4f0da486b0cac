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
namespace {

constexpr int kColourNumbers = 16;

}  // namespace

pc::ScreenImage ScaledToFourByThree(const pc::ScreenImage& picture, int screenWidth,
                                    int screenHeight) {
    // The whole screen fills a 4:3 display: a pixel is this many times as high as it is wide.
    const double pixelHeight = screenWidth * 3.0 / 4.0 / screenHeight;
    pc::ScreenImage scaled;
    scaled.width = picture.width;
    scaled.height = std::max(1, static_cast<int>(std::lround(picture.height * pixelHeight)));
    scaled.palette = picture.palette;
    scaled.pixels.resize(static_cast<std::size_t>(scaled.width) *
                         static_cast<std::size_t>(scaled.height));
    for (int y = 0; y < scaled.height; ++y) {
        const int from = std::min(picture.height - 1, static_cast<int>(y / pixelHeight));
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(from) * picture.width,
                    picture.width,
                    scaled.pixels.begin() + static_cast<std::ptrdiff_t>(y) * scaled.width);
    }
    return scaled;
}

PictureSaver::PictureSaver(std::filesystem::path directory, PictureNaming naming)
    : directory_(std::move(directory)), naming_(std::move(naming)) {}

void PictureSaver::noteStart() {
    startNoted_ = true;
    startedAt_ = std::time(nullptr);
    startedInInput_ = naming_.secondsIntoInput ? naming_.secondsIntoInput() : 0;
}

void PictureSaver::keepRows(int first, int end) {
    const pc::VideoAdapter& video = pc::video();
    for (int y = first; y < end && y < picture_.height; ++y) {
        for (int x = 0; x < picture_.width; ++x) {
            picture_.pixels[static_cast<std::size_t>(y * picture_.width + x)] =
                video.pixel(x + 1, y);
        }
    }
    drawn_ = drawn_ || end > first;
    // The last row is drawn only once the capture has moved past its lines, which the end of a
    // recording never makes it do: a picture drawn but for its last row is complete.
    complete_ = complete_ || (end > first && end >= picture_.height - 1);
}

void PictureSaver::observe() {
    const pc::VideoAdapter& video = pc::video();
    if (!video.mode().graphics) {
        return;
    }
    screenWidth_ = video.mode().width;
    screenHeight_ = video.mode().height;
    const ReceiverView view = CurrentReceiverView();
    const PictureStep step = tracker_.look(view);
    if ((step.started || step.setUpAgain) && drawn_) {
        save();
    }
    if (step.started || step.setUpAgain) {
        startNoted_ = false;
        complete_ = false;
    }
    if (step.started) {
        noteStart();
    }
    if (picture_.width != view.columns || picture_.height != view.rows) {
        picture_ = pc::ScreenImage{view.columns, view.rows, {}, {}};
        picture_.pixels.assign(static_cast<std::size_t>(view.columns) * view.rows, 0);
        drawn_ = false;
        complete_ = false;
    }
    if (step.endNewRow > step.firstNewRow) {
        if (!startNoted_) {
            noteStart();
        }
        keepRows(step.firstNewRow, step.endNewRow);
        mode_ = view.sstvMode;
    }
    if (drawn_ && video.changes() != lastChanges_) {
        lastChanges_ = video.changes();
        // Key P recolours the picture on the screen; keep the light it shows now.
        picture_.palette.resize(static_cast<std::size_t>(video.mode().colours));
        for (int n = 0; n < video.mode().colours && n < kColourNumbers; ++n) {
            picture_.palette[static_cast<std::size_t>(n)] = video.colourRgb(n);
        }
    }
}

void PictureSaver::finish() {
    if (drawn_) {
        save();
    }
}

void PictureSaver::save() {
    drawn_ = false;
    const char modeKey = kModeKeys[static_cast<std::size_t>(mode_)];
    const std::string name =
        naming_.inputStem.empty()
            ? WallClockPictureName(startedAt_, modeKey)
            : InputTimePictureName(naming_.inputStem, startedInInput_, modeKey);
    const std::filesystem::path file = FreePictureFile(directory_, name, !complete_);
    complete_ = false;
    std::string reason;
    if (writePalettedPng(file, ScaledToFourByThree(picture_, screenWidth_, screenHeight_),
                         &reason)) {
        saved_.push_back(file);
    } else if (failed_++ == 0) {
        std::fprintf(stderr, "sstv: cannot save the received picture to %s (%s)\n",
                     file.string().c_str(), reason.c_str());
    }
}

}  // namespace host
