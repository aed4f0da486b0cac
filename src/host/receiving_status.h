#pragma once
// Feedback while receiving in real time: a status line (input level, SNR, tuning offset, line-sync
// lock, the picture's progress, the last picture saved) and log lines for the picture events (a
// start, a mode set up, a picture saved).
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "host/display.h"
#include "host/picture_saver.h"
#include "host/picture_tracker.h"
#include "radio/signal_monitor.h"

namespace host {

struct PictureProgress {
    char modeKey = 'L';
    int row = 0;   // the next row to draw
    int rows = 0;  // rows of the picture; a row beyond them: no picture under way
};

// The status line's text; without figures (a line script, a serial port) only the picture.
std::string StatusText(const std::optional<radio::SignalFigures>& figures,
                       const PictureProgress& progress, const std::string& lastSaved);

class ReceivingStatus {
public:
    // The figures come from monitor and the saved pictures from saver, where there are any. The
    // log lines go to out; so does the status line, rewritten in place, with statusLineToOut.
    ReceivingStatus(const radio::SignalMonitor* monitor, const PictureSaver* saver, std::FILE* out,
                    bool statusLineToOut);
    ~ReceivingStatus();
    ReceivingStatus(const ReceivingStatus&) = delete;
    ReceivingStatus& operator=(const ReceivingStatus&) = delete;

    // At every wait of the program: the events since the last call, and the status at most
    // 4 times a second, on out and on the display.
    void observe(Display& display);
    // The end of the run: the pictures saved at the end, and the status line left behind.
    void finish();

private:
    void log(const std::string& event);
    void logSaved();
    void clearStatusLine();

    const radio::SignalMonitor* monitor_;
    const PictureSaver* saver_;
    std::FILE* out_;
    bool statusLineToOut_;
    PictureTracker tracker_;
    std::size_t savedSeen_ = 0;
    std::string lastSaved_;
    std::chrono::steady_clock::time_point lastShown_{};
    bool statusLineShown_ = false;
    bool finished_ = false;
};

}  // namespace host
