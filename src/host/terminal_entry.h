#pragma once
// What the terminal module offers the program, under one symbol of C linkage.
#include <memory>

#include "host/display.h"

namespace host {

struct TerminalEntry {
    std::unique_ptr<Display> (*openTerminal)();
};

constexpr const char* kTerminalEntrySymbol = "sstv_terminal_entry";

}  // namespace host
