// The window lives in the SDL module: only a run that shows one loads it.
#include <cstdio>
#include <cstdlib>

#include "host/display.h"
#include "host/window_entry.h"
#include "modules/load_module.h"

namespace host {
namespace {

bool set(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// SDL can only be asked to start on a desktop that the environment names (or on the driver that
// SDL_VIDEODRIVER chooses).
bool desktopNamed() {
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

const WindowEntry& windowEntry() {
    return modules::ModuleEntry<WindowEntry>("sdl", kWindowEntrySymbol);
}

}  // namespace

std::unique_ptr<Display> OpenWindow() {
    if (!desktopNamed()) {
        throw DisplayError(
            "--display window: no display to open a window on (neither DISPLAY nor "
            "WAYLAND_DISPLAY is set)");
    }
    try {
        return windowEntry().openWindow();
    } catch (const modules::ModuleError& error) {
        throw DisplayError(std::string("--display window: ") + error.what());
    }
}

bool DisplayReachable() {
    if (!desktopNamed()) {
        return false;
    }
    try {
        return windowEntry().desktopAnswers();
    } catch (const modules::ModuleError& error) {
        // A desktop without the module to show a window on it: the run goes on without one.
        static bool warned = false;
        if (!warned) {
            std::fprintf(stderr, "sstv: warning: no window: %s\n", error.what());
            warned = true;
        }
        return false;
    }
}

}  // namespace host
