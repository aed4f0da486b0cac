#pragma once
// The video adapter of the virtual PC: an 80 x 25 text screen in code page 437, graphics screens
// of one byte per pixel (the colour number), 16 palette registers and a DAC of 256 entries. The
// graphics library, the console and the video BIOS drive it; the host reads it to show the screen.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pc {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kPaletteRegisters = 16;
constexpr int kDacEntries = 256;
constexpr uint8_t kSixBits = 0x3F;
constexpr uint8_t kDefaultTextAttribute = 0x07;  // light grey on black

// How a colour number becomes light on the screen.
enum class ColourOutput : uint8_t {
    TwoColour,  // 0 black, any other white
    EgaBits,    // palette register, its bits as the six colour outputs
    Dac,        // palette register, selecting a DAC entry
};

struct VideoMode {
    bool graphics = false;
    int width = kTextColumns;  // pixels in graphics, columns in text
    int height = kTextRows;    // pixels in graphics, rows in text
    int colours = 16;          // 2 or 16
    ColourOutput output = ColourOutput::Dac;
};

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

// A monochrome monitor's share of full white, in fifteenths, for each of the six colour outputs
// of an EGA card, in the order of their palette-register bits: B G R b g r.
constexpr int kColourOutputs = 6;
using OutputWeights = std::array<uint8_t, kColourOutputs>;

// What the screen is watched on.
struct Monitor {
    Rgb phosphor{255, 255, 255};  // a lit pixel of a two-colour screen
    // Asked whenever a colour is shown: the weights of the outputs while a monochrome monitor
    // hangs on them, nothing while a colour monitor does. Empty: always a colour monitor.
    std::function<std::optional<OutputWeights>()> monochrome;
};

struct TextCell {
    uint8_t character = ' ';
    uint8_t attribute = kDefaultTextAttribute;
    bool operator==(const TextCell&) const = default;
};

// 0-based screen column and row.
struct CursorPosition {
    int column = 0;
    int row = 0;
};

// A graphics screen as it was shown: colour numbers row by row, and the light of each number.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<Rgb> palette;  // one entry per colour number
};

class VideoAdapter {
public:
    VideoAdapter();

    // Power-on: text mode, and no graphics screen shown yet.
    void reset();
    // Mode switches clear the screen, home the cursor and load the default palette registers
    // (0, 1, 2, 3, 4, 5, 20, 7, 56 ... 63) and DAC (entries 0 to 63 as the EGA colours).
    void setTextMode();
    void setGraphicsMode(int width, int height, int colours, ColourOutput output);
    const VideoMode& mode() const { return mode_; }

    // Graphics screen, one byte per pixel. Whoever writes through pixelRow calls drew() after,
    // with a box (inclusive, on the screen) around every pixel written.
    uint8_t pixel(int x, int y) const;
    uint8_t* pixelRow(int y) { return pixels_.get() + static_cast<std::size_t>(y) * rowLength(); }
    const uint8_t* pixelRow(int y) const {
        return pixels_.get() + static_cast<std::size_t>(y) * rowLength();
    }
    void drew(int left, int top, int right, int bottom);
    void fill(int left, int top, int right, int bottom, uint8_t colour);

    // Palette registers (6 bits) and DAC entries (6-bit components).
    uint8_t paletteRegister(int index) const;
    void setPaletteRegister(int index, uint8_t value);
    void setDacEntry(int entry, uint8_t red, uint8_t green, uint8_t blue);
    // The light that a colour number (a text attribute colour or a pixel) shows now, on the
    // monitor attached.
    Rgb colourRgb(int colour) const;
    void setMonitor(Monitor monitor);

    // Text screen.
    TextCell cell(int column, int row) const;
    void setCell(int column, int row, TextCell cell);
    // Sets the cells of the columns left to right of the rows top to bottom (0-based, inclusive).
    void fillCells(int left, int top, int right, int bottom, TextCell cell);
    // Moves the rows top + 1 to bottom of the columns left to right up by one and blanks the
    // bottom row with the attribute (0-based, inclusive).
    void scrollUp(int left, int top, int right, int bottom, uint8_t attribute);
    CursorPosition cursor() const { return cursor_; }
    void setCursor(CursorPosition position);

    // Counts every change of what the screen shows, so the window redraws only on change.
    uint64_t changes() const { return changes_; }
    void changed() { ++changes_; }
    // Counts the changes of the light that the colour numbers show (palette registers, DAC,
    // monitor, mode), so that whoever keeps that light computes it again only then.
    uint64_t paletteChanges() const { return paletteChanges_; }

    // The graphics screen now, or else the last one shown before the adapter left graphics mode.
    std::optional<ScreenImage> lastGraphicsScreen() const;

private:
    // Inclusive; none when left > right.
    struct Box {
        int left = 0;
        int top = 0;
        int right = -1;
        int bottom = -1;
        bool empty() const { return left > right || top > bottom; }
    };
    struct FreeMemory {
        void operator()(uint8_t* memory) const { std::free(memory); }
    };

    std::size_t rowLength() const { return static_cast<std::size_t>(mode_.width); }
    Box onScreen(int left, int top, int right, int bottom) const;
    void extendDrawn(const Box& box);
    ScreenImage screenOf(const VideoMode& mode, std::vector<Rgb> palette) const;
    // The pixel memory all colour 0 again, writing only what was drawn on.
    void clearDrawn();
    // The light of each colour number of the graphics mode.
    std::vector<Rgb> shownPalette() const;
    void loadDefaultPalette();

    VideoMode mode_;
    // Kept from one graphics mode to the next, and while the text screen is shown.
    std::unique_ptr<uint8_t[], FreeMemory> pixels_;
    std::size_t pixelCapacity_ = 0;
    // Outside this box, in rows of drawnRowLength_ pixels, the pixel memory holds colour 0: the
    // clearing of a mode switch or of a fill with 0 writes only inside it.
    Box drawn_;
    int drawnRowLength_ = 0;
    std::array<TextCell, kTextColumns * kTextRows> cells_{};
    std::array<uint8_t, kPaletteRegisters> registers_{};
    std::array<std::array<uint8_t, 3>, kDacEntries> dac_{};
    CursorPosition cursor_;
    Monitor monitor_;
    uint64_t changes_ = 0;
    uint64_t paletteChanges_ = 0;
    // The last graphics screen's mode and light, after the adapter left it; its pixels are
    // still in the pixel memory.
    struct SavedScreen {
        VideoMode mode;
        std::vector<Rgb> palette;
    };
    std::optional<SavedScreen> saved_;
};

VideoAdapter& video();

// Power-on state of the screen: text mode 80 x 25, cleared, default palette, the console's whole
// screen window and colour, and the graphics library uninitialised.
void resetVideo();

}  // namespace pc
