#include "host/picture_collector.h"

#include <algorithm>

#include "capture/capture_state.h"
#include "mode/mode_table.h"
#include "ui/receiver_view.h"

namespace host {
namespace {

constexpr int kColourNumbers = 16;

}  // namespace

bool ReceivedToItsLastLine(const ReceivedPicture& picture) {
    return picture.linesReceived >= kModeTable[static_cast<std::size_t>(picture.mode)].sentLines;
}

void PictureCollector::noteStart() {
    startNoted_ = true;
    picture_.startedAt = std::time(nullptr);
    picture_.startedAtMachineTime = pc::machineTime();
    picture_.linesReceived = 0;
}

void PictureCollector::keepRows(int first, int end) {
    const pc::VideoAdapter& video = pc::video();
    pc::ScreenImage& area = picture_.area;
    for (int y = first; y < end && y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            area.pixels[static_cast<std::size_t>(y * area.width + x)] = video.pixel(x + 1, y);
        }
    }
    drawn_ = drawn_ || end > first;
}

void PictureCollector::observe() {
    const pc::VideoAdapter& video = pc::video();
    if (!video.mode().graphics) {
        return;
    }
    picture_.screenWidth = video.mode().width;
    picture_.screenHeight = video.mode().height;
    const ReceiverView view = CurrentReceiverView();
    const PictureStep step = tracker_.look(view);
    if ((step.started || step.setUpAgain) && drawn_) {
        handOn();
    }
    if (step.started || step.setUpAgain) {
        startNoted_ = false;
    }
    if (step.started) {
        noteStart();
    }
    pc::ScreenImage& area = picture_.area;
    if (area.width != view.columns || area.height != view.rows) {
        area = pc::ScreenImage{view.columns, view.rows, {}, {}};
        area.pixels.assign(static_cast<std::size_t>(view.columns) * view.rows, 0);
        drawn_ = false;
    }
    if (step.endNewRow > step.firstNewRow) {
        if (!startNoted_) {
            noteStart();
        }
        keepRows(step.firstNewRow, step.endNewRow);
        picture_.mode = view.sstvMode;
    }
    if (startNoted_ && captureLineIndex <= highestLineIndex) {
        picture_.linesReceived = std::max<int>(picture_.linesReceived, captureLineIndex);
    }
    if (drawn_ && video.changes() != lastChanges_) {
        lastChanges_ = video.changes();
        // Key P recolours the picture on the screen; keep the light it shows now.
        area.palette.resize(static_cast<std::size_t>(video.mode().colours));
        for (int n = 0; n < video.mode().colours && n < kColourNumbers; ++n) {
            area.palette[static_cast<std::size_t>(n)] = video.colourRgb(n);
        }
    }
}

void PictureCollector::finish() {
    if (drawn_) {
        handOn();
    }
}

void PictureCollector::handOn() {
    drawn_ = false;
    sink_(picture_);
    // Rows the next picture does not reach are background in its file, not the last picture.
    std::fill(picture_.area.pixels.begin(), picture_.area.pixels.end(), uint8_t{0});
}

}  // namespace host
