// The terminal display lives in the terminal module: only a run that shows the screen in the
// terminal loads it, and ncurses and chafa with it.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/display.h"
#include "host/terminal_entry.h"
#include "modules/load_module.h"

namespace host {
namespace {

constexpr const char* kDumbTerminal = "dumb";

}  // namespace

std::unique_ptr<Display> OpenTerminal() {
    try {
        return modules::ModuleEntry<TerminalEntry>("terminal", kTerminalEntrySymbol).openTerminal();
    } catch (const modules::ModuleError& error) {
        throw DisplayError(std::string("--display terminal: ") + error.what());
    }
}

bool TerminalReachable() {
    const char* type = std::getenv("TERM");
    const bool placesTheCursor =
        type != nullptr && *type != '\0' && std::strcmp(type, kDumbTerminal) != 0;
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && placesTheCursor;
}

}  // namespace host
