#pragma once
// What the SDL module offers the program for the window, under one symbol of C linkage.
#include <memory>

#include "host/display.h"

namespace host {

struct WindowEntry {
    std::unique_ptr<Display> (*openWindow)();
    // SDL's video starts on the desktop that the environment names.
    bool (*desktopAnswers)();
};

constexpr const char* kWindowEntrySymbol = "sstv_window_entry";

}  // namespace host
