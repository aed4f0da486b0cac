#pragma once
// Every picture the receiver draws, kept row by row as the screen showed it and handed on when
// the next one starts, when the mode is set up again, and at the end of the run.
#include <ctime>
#include <functional>

#include "host/picture_tracker.h"
#include "platform/machine.h"
#include "platform/video_adapter.h"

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
    explicit PictureCollector(std::function<void(const ReceivedPicture&)> sink)
        : sink_(std::move(sink)) {}

    // At every wait of the program.
    void observe();
    // The end of the run.
    void finish();

private:
    void keepRows(int first, int end);
    void noteStart();
    void handOn();

    std::function<void(const ReceivedPicture&)> sink_;
    PictureTracker tracker_;
    ReceivedPicture picture_;
    bool drawn_ = false;
    bool startNoted_ = false;
    uint64_t lastChanges_ = 0;
};

}  // namespace host
