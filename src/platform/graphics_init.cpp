// Entering and leaving graphics mode, and the size and aspect of the screen.
#include "platform/graphics_state.h"

namespace pc {
namespace {

// Moves the library between text and graphics through one shared GraphicsLibrary object. initgraph
// checks the driver, then the mode, then loads the driver, and enters the mode only when all three
// succeed. The chosen screen stays recorded when restorecrtmode returns to text, which is what
// lets setgraphmode go back without loading the driver again.
int maxColour(const GraphicsScreen& screen) {
    return screen.planes == 4 ? 15 : 1;
}

// Sets the screen's mode on the adapter (cleared, default palette) and the library's defaults.
void enterGraphicsMode(const GraphicsScreen& screen) {
    GraphicsLibrary& library = graphicsLibrary();
    // The table holds the highest coordinates and colour while the adapter takes counts: 639, 479
    // and 15 become 640, 480 and 16.
    video().setGraphicsMode(screen.maxX + 1, screen.maxY + 1, maxColour(screen) + 1, screen.output);
    library.screen = &screen;
    library.graphicsOn = true;
    library.viewport = {0, 0, screen.maxX, screen.maxY};
    library.colour = static_cast<uint8_t>(maxColour(screen));
    library.horizontalJustify = LEFT_TEXT;
    library.verticalJustify = TOP_TEXT;
}

}  // namespace

GraphicsLibrary& graphicsLibrary() {
    static GraphicsLibrary library;
    return library;
}

void resetGraphicsLibrary() {
    // Assigning a fresh object also forgets registered drivers and the current screen, so
    // initgraph is needed again.
    graphicsLibrary() = GraphicsLibrary{};
}

}  // namespace pc

void initgraph(int* driver, int* mode, const char* path) {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    if (driver == nullptr || mode == nullptr) {
        library.result = grError;
        return;
    }
    // The choice is written back through both pointers, so the caller learns the driver and mode
    // and its own mode value is ignored.
    if (*driver == DETECT) {
        // Detection finds the VGA in its highest mode on this adapter.
        *driver = VGA;
        *mode = 2;
    }
    if (!pc::knownDriver(*driver)) {
        library.result = grNotDetected;
        return;
    }
    const pc::GraphicsScreen* screen = pc::findScreen(*driver, *mode);
    if (screen == nullptr) {
        library.result = grInvalidMode;
        return;
    }
    // A failed load leaves the previous screen and its settings in place; only the result and the
    // driver file name change.
    library.result = pc::loadDriver(*screen, path);
    if (library.result == grOk) {
        pc::enterGraphicsMode(*screen);
    }
}

void restorecrtmode() {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    if (library.screen == nullptr) {
        library.result = grNoInitGraph;
        return;
    }
    pc::video().setTextMode();
    library.graphicsOn = false;
}

void setgraphmode(int mode) {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    if (library.screen == nullptr) {
        library.result = grNoInitGraph;
        return;
    }
    // The mode is looked up under the driver already loaded, so with EGA only 0 and 1 are
    // accepted.
    const pc::GraphicsScreen* screen = pc::findScreen(library.screen->driver, mode);
    if (screen == nullptr) {
        library.result = grInvalidMode;
        return;
    }
    pc::enterGraphicsMode(*screen);
}

int getmaxx() {
    const pc::GraphicsScreen* screen = pc::graphicsLibrary().screen;
    // Still gives the graphics screen's size after restorecrtmode, and 0 before the first
    // successful initgraph.
    return screen == nullptr ? 0 : screen->maxX;
}

int getmaxy() {
    const pc::GraphicsScreen* screen = pc::graphicsLibrary().screen;
    return screen == nullptr ? 0 : screen->maxY;
}

// Before a screen is set both values are equal, a ratio of 1; either pointer may be null.
void getaspectratio(int* xasp, int* yasp) {
    const pc::GraphicsScreen* screen = pc::graphicsLibrary().screen;
    if (xasp != nullptr) {
        *xasp = screen == nullptr ? pc::kYAspect : screen->xAspect;
    }
    if (yasp != nullptr) {
        *yasp = pc::kYAspect;
    }
}
