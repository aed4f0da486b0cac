#pragma once
// Where the screen is shown and the keyboard is typed on: a window, the terminal, or nowhere. One
// is chosen at start-up; the clock calls service() whenever the program waits.
#include <memory>
#include <stdexcept>
#include <string>

#include "radio/signal_monitor.h"

namespace host {

class Display {
public:
    virtual ~Display() = default;
    // Takes what was typed into the keyboard buffer and shows the screen if it changed. Throws
    // WindowClosed once the user has closed the window.
    virtual void service() = 0;
    // Whether service() does anything at all; asked once, so that a display with nothing to do
    // is not called at every tick.
    virtual bool hasService() const { return true; }
    // Waits up to the time given for something to happen on it (a key, the window closed) and
    // services it; for a program that can do nothing until a key comes.
    virtual void awaitInput(int milliseconds) {
        static_cast<void>(milliseconds);
        service();
    }
    // Someone can type on it, so a run never ends for want of scripted keys.
    virtual bool interactive() const = 0;
    // It is the terminal the run was started from: text that the program leaves on the screen at
    // its end is written there once the display has given the terminal back.
    virtual bool inTerminal() const { return false; }
    // One line about the run below the screen, where the display has room for it (the
    // terminal's last row); shown with the next drawing.
    virtual void showStatus(const std::string& text) { (void)text; }
    // The input's spectrum below the screen for tuning, where the display can show it (the
    // window's waterfall, which F11 shows and hides): shown from the start or not.
    virtual void showSpectrum(const radio::SignalMonitor& monitor, bool shown) {
        (void)monitor;
        (void)shown;
    }
};

// Closing the window ends the run in order, as Q does: the snapshot and pictures are written.
struct WindowClosed {};

class DisplayError : public std::runtime_error {
public:
    explicit DisplayError(const std::string& message) : std::runtime_error(message) {}
};

// The window on the desktop; throws DisplayError when there is none to open it on.
std::unique_ptr<Display> OpenWindow();
std::unique_ptr<Display> OpenNoDisplay();
// The terminal on standard input and output; throws DisplayError when they are not one.
std::unique_ptr<Display> OpenTerminal();

// A desktop that a window can be opened on is there.
bool DisplayReachable();
// Standard input and output are a terminal that the screen can be shown in (TERM names one that
// places the cursor, not a dumb one).
bool TerminalReachable();

}  // namespace host
