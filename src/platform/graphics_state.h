#pragma once
// The graphics library's state, shared by its parts; not for the system or the host.
#include <array>
#include <cstdint>
#include <string>

#include "platform/graphics.h"
#include "platform/video_adapter.h"

namespace pc {

enum class DriverFamily : uint8_t { Cga, EgaVga, Herc, Att, Ibm8514 };
constexpr int kDriverFamilies = 5;

// One screen the library can set: a driver and mode with its size, aspect and colours.
struct GraphicsScreen {
    int driver;
    int mode;
    int maxX;
    int maxY;
    int xAspect;
    int planes;
    ColourOutput output;
    DriverFamily family;
};

constexpr int kYAspect = 10000;

struct Viewport {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct GraphicsLibrary {
    const GraphicsScreen* screen = nullptr;  // the screen of the last successful initgraph
    bool graphicsOn = false;                 // off again after restorecrtmode
    Viewport viewport;
    uint8_t colour = 0;
    int horizontalJustify = LEFT_TEXT;
    int verticalJustify = TOP_TEXT;
    int result = grOk;
    std::array<bool, kDriverFamilies> registered{};
    std::string driverFile;  // the file named by the texts of codes -3 and -4
};

GraphicsLibrary& graphicsLibrary();
void resetGraphicsLibrary();

// The screen of a driver and mode; null when the table lacks it.
const GraphicsScreen* findScreen(int driver, int mode);
bool knownDriver(int driver);

// Makes the screen's driver family available: its registered image, or else its driver file in
// path (relative to the current directory). Returns grOk, grFileNotFound or grInvalidDriver and
// leaves the file's name in the state.
int loadDriver(const GraphicsScreen& screen, const char* path);

// Drawing needs graphics mode; outside it the library call does nothing.
inline bool drawing() {
    return graphicsLibrary().graphicsOn;
}

}  // namespace pc

struct BgiDriverImage {
    pc::DriverFamily family;
};
