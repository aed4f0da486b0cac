#include "host/picture_collector.h"

#include <algorithm>
#include <utility>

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
    const pc::VideoMode& mode = video_.mode();
    pc::ScreenImage& area = picture_.area;
    const auto width = static_cast<std::size_t>(area.width);
    std::vector<uint8_t>& pixels = area.pixels;
    // Columns from x = 1 that lie on the screen; any beyond it read as background.
    const auto shown = static_cast<std::size_t>(std::clamp(mode.width - 1, 0, area.width));
    // A picture's rows come in order (the display row only moves on; going back starts the next
    // picture, which is kept anew): each row is written once, not cleared first. Rows passed
    // over and the columns past the screen are background.
    for (int y = first; y < end && y < area.height; ++y) {
        const std::size_t copied = y < mode.height ? shown : 0;
        const uint8_t* const in = video_.pixelRow(y) + (copied > 0 ? 1 : 0);
        const std::size_t at = static_cast<std::size_t>(y) * width;
        pixels.resize(at);
        pixels.insert(pixels.end(), in, in + copied);
        pixels.resize(at + width);
    }
    drawn_ = drawn_ || end > first;
}

void PictureCollector::completeArea() {
    picture_.area.pixels.resize(static_cast<std::size_t>(picture_.area.width) *
                                static_cast<std::size_t>(picture_.area.height));
}

PictureCollector::Seen PictureCollector::seen() const {
    return {video_.changes(), CurrentReceiverView(), captureLineIndex, highestLineIndex};
}

void PictureCollector::observe() {
    const Seen now = seen();
    if (seen_ == now) {
        return;
    }
    seen_ = now;
    look(seen_->view);  // not now's: so that now need not be kept where look() can see it
}

void PictureCollector::look(const ReceiverView& view) {
    const pc::VideoAdapter& video = video_;
    if (!video.mode().graphics) {
        return;
    }
    picture_.screenWidth = video.mode().width;
    picture_.screenHeight = video.mode().height;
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
        // Filled row by row as the rows are drawn.
        area.pixels.reserve(static_cast<std::size_t>(view.columns) * view.rows);
        drawn_ = false;
        paletteOf_.reset();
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
    if (drawn_ && paletteOf_ != video.paletteChanges()) {
        paletteOf_ = video.paletteChanges();
        // Key P recolours the picture on the screen; keep the light it shows now.
        area.palette.resize(static_cast<std::size_t>(video.mode().colours));
        for (int n = 0; n < video.mode().colours && n < kColourNumbers; ++n) {
            area.palette[static_cast<std::size_t>(n)] = video.colourRgb(n);
        }
    }
}

void PictureCollector::finish(std::optional<int> lastInputLine) {
    if (drawn_) {
        drawn_ = false;
        if (lastInputLine) {
            picture_.linesReceived = std::min(picture_.linesReceived, *lastInputLine + 1);
        }
        completeArea();
        sink_(std::move(picture_));
        // Nothing of it stays behind: a look after the end starts on an area of its own.
        picture_ = ReceivedPicture{};
        paletteOf_.reset();
    }
}

void PictureCollector::handOn() {
    drawn_ = false;
    completeArea();
    sink_(ReceivedPicture(picture_));
    // Rows the next picture does not reach are background in its file, not the last picture:
    // the next picture's rows are kept anew.
    picture_.area.pixels.clear();
}

}  // namespace host
