#pragma once
// Every picture the receiver draws, kept row by row as the screen showed it and handed on when
// the next one starts, when the mode is set up again, and at the end of the run.
#include <ctime>
#include <functional>
#include <optional>

#include "host/picture_tracker.h"
#include "platform/machine.h"
#include "platform/video_adapter.h"
#include "ui/receiver_view.h"

namespace host {

struct ReceivedPicture {
    pc::ScreenImage area;  // the picture area, columns from x = 1 and rows from y = 0
    int mode = 0;
    std::time_t startedAt = 0;
    pc::MachineTime startedAtMachineTime = 0;
    int linesReceived = 0;  // the sent lines that the capture moved past
    int screenWidth = 0;    // of the graphics screen the picture is on
    int screenHeight = 0;
};

// Received to its last line: the capture moved past every line that the mode sends. (Drawn rows
// tell less: the rows whose lines round to the line after the last, one on VGA and three on the
// IBM 8514 in the 128-line modes, are never drawn.)
bool ReceivedToItsLastLine(const ReceivedPicture& picture);

class PictureCollector {
public:
    explicit PictureCollector(std::function<void(ReceivedPicture&&)> sink)
        : sink_(std::move(sink)) {}

    // At every wait of the program: a few comparisons while nothing that it keeps track of has
    // moved, which is most ticks.
    void observe();
    // The end of the run: the last picture is handed on itself, not a copy. Given the last line
    // that holds any of the input, the lines that the capture ran through after the input's end
    // are not counted as received.
    void finish(std::optional<int> lastInputLine = std::nullopt);

private:
    // Everything that look() reads of the machine; while it stays the same, look() would change
    // nothing.
    struct Seen {
        uint64_t changes = 0;  // of what the screen shows, palette and mode included
        ReceiverView view{};
        uint16_t captureLine = 0;
        uint16_t highestLine = 0;
        bool operator==(const Seen& other) const {
            return changes == other.changes && view.displayRow == other.view.displayRow &&
                   view.columns == other.view.columns && view.rows == other.view.rows &&
                   view.sstvMode == other.view.sstvMode && captureLine == other.captureLine &&
                   highestLine == other.highestLine;
        }
    };
    Seen seen() const;
    // Out of line, so that the comparison at every tick stays a few instructions.
    [[gnu::noinline]] void look(const ReceiverView& view);
    void keepRows(int first, int end);
    // Every row of the area, those not drawn as background.
    void completeArea();
    void noteStart();
    void handOn();

    std::function<void(ReceivedPicture&&)> sink_;
    const pc::VideoAdapter& video_ = pc::video();
    std::optional<Seen> seen_;
    PictureTracker tracker_;
    ReceivedPicture picture_;
    bool drawn_ = false;
    bool startNoted_ = false;
    // The video adapter's palette changes when area.palette was last taken; none yet after the
    // area was made anew.
    std::optional<uint64_t> paletteOf_;
};

}  // namespace host
