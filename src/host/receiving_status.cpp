/*
 * Reports the receiver's progress as timed log lines and a status line rewritten in place. Each
 * observe() first logs newly saved files, then mode set-ups and picture starts, and refreshes the
 * status only when the interval has passed. Both kinds of output share one stream, so a flag
 * records whether a status line stands there and has to be cleared before a log line.
 */
#include "host/receiving_status.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <ctime>

#include "mode/mode_table.h"
#include "ui/receiver_view.h"

namespace host {
namespace {

constexpr std::chrono::milliseconds kStatusInterval{250};
constexpr const char* kClearToEndOfLine = "\x1b[K";

std::string clockTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

// The status line must stay on one row to be rewritten in place: cut to the terminal's width.
std::string fitted(const std::string& text, std::FILE* out) {
    winsize size{};
    // Where the stream has no terminal size, as with a pipe, the text stays whole. At 80 columns,
    // a text of 80 or more characters is cut to 79, which keeps the cursor off the next row.
    if (ioctl(fileno(out), TIOCGWINSZ, &size) != 0 || size.ws_col < 2 ||
        text.size() < size.ws_col) {
        return text;
    }
    return text.substr(0, static_cast<std::size_t>(size.ws_col - 1));
}

char modeKeyOf(uint8_t sstvMode) {
    return sstvMode < kModeKeys.size() ? kModeKeys[sstvMode] : '?';
}

}  // namespace

std::string StatusText(const std::optional<radio::SignalFigures>& figures,
                       const PictureProgress& progress, const std::string& lastSaved) {
    char text[160];
    std::string status;
    if (figures) {
        std::snprintf(text, sizeof text, "%.0f dBFS  SNR %.0f dB  %+.0f Hz  %s  ",
                      figures->levelDbfs, figures->snrDb, figures->offsetHz,
                      figures->syncLocked ? "sync locked" : "no sync");
        status = text;
    }
    // A row equal to rows still shows as a count; only a row beyond it reads as waiting.
    if (progress.row <= progress.rows) {
        std::snprintf(text, sizeof text, "%c %d/%d", progress.modeKey, progress.row, progress.rows);
    } else {
        std::snprintf(text, sizeof text, "%c waiting", progress.modeKey);
    }
    status += text;
    if (!lastSaved.empty()) {
        status += "  saved " + lastSaved;
    }
    return status;
}

ReceivingStatus::ReceivingStatus(const radio::SignalMonitor* monitor, const PictureSaver* saver,
                                 std::FILE* out, bool statusLineToOut)
    : monitor_(monitor), saver_(saver), out_(out), statusLineToOut_(statusLineToOut) {}

// Unless finish() was called earlier, the saver and the stream must still exist here.
ReceivingStatus::~ReceivingStatus() {
    finish();
}

void ReceivingStatus::clearStatusLine() {
    if (statusLineShown_) {
        std::fprintf(out_, "\r%s", kClearToEndOfLine);
        statusLineShown_ = false;
    }
}

void ReceivingStatus::log(const std::string& event) {
    clearStatusLine();
    std::fprintf(out_, "%s %s\n", clockTime().c_str(), event.c_str());
    std::fflush(out_);
    // Shown again at once, below the line.
    lastShown_ = {};
}

void ReceivingStatus::logSaved() {
    if (saver_ == nullptr) {
        return;
    }
    const auto& saved = saver_->saved();
    // The saver only appends to its list, so this index logs each file once, even when several
    // came since the last call.
    for (; savedSeen_ < saved.size(); ++savedSeen_) {
        lastSaved_ = saved[savedSeen_].string();
        log("saved " + lastSaved_);
    }
}

void ReceivingStatus::observe(Display& display) {
    logSaved();
    const ReceiverView view = CurrentReceiverView();
    // Looked at before the interval check, so that a start between two status updates is still
    // logged.
    const PictureStep step = tracker_.look(view);
    const char modeKey = modeKeyOf(view.sstvMode);
    if (step.setUpAgain) {
        log(std::string("mode ") + modeKey);
    }
    if (step.started) {
        log(std::string("picture start, mode ") + modeKey);
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastShown_ < kStatusInterval) {
        return;
    }
    lastShown_ = now;
    std::optional<radio::SignalFigures> figures;
    if (monitor_ != nullptr) {
        figures = monitor_->figures();
    }
    const std::string text =
        StatusText(figures, PictureProgress{modeKey, view.displayRow, view.rows}, lastSaved_);
    // The display gets the full text; only the stream's copy is cut to fit.
    display.showStatus(text);
    if (statusLineToOut_) {
        std::fprintf(out_, "\r%s%s", fitted(text, out_).c_str(), kClearToEndOfLine);
        std::fflush(out_);
        statusLineShown_ = true;
    }
}

void ReceivingStatus::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    // Includes pictures from the saver's own finish() only if that ran first. Logging one clears
    // the status line, and then no newline is needed below.
    logSaved();
    if (statusLineShown_) {
        // The last status stays on its own line.
        std::fputc('\n', out_);
        std::fflush(out_);
        statusLineShown_ = false;
    }
}

}  // namespace host
