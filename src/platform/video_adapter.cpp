// The video adapter: screen memory, palette registers and DAC, and the light they make.
#include "platform/video_adapter.h"

#include <algorithm>

namespace pc {
namespace {

// The EGA power-on palette: the low eight colours, brown (20) for 6, then the bright ones.
constexpr std::array<uint8_t, kPaletteRegisters> kDefaultRegisters = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

constexpr int kEgaColours = 64;

// A 6-bit DAC component as an 8-bit one.
constexpr uint8_t dacComponent(uint8_t value) {
    return static_cast<uint8_t>(((value & kSixBits) * 255 + 31) / 63);
}

// An EGA palette register value as 6-bit components: bits 2, 1, 0 drive the primary red, green
// and blue outputs at two thirds, bits 5, 4, 3 the secondary ones at one third.
constexpr std::array<uint8_t, 3> egaComponents(uint8_t value) {
    const auto level = [value](int primary, int secondary) {
        return static_cast<uint8_t>(((value >> primary) & 1) * 42 +
                                    ((value >> secondary) & 1) * 21);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

constexpr Rgb egaRgb(uint8_t value) {
    const auto c = egaComponents(value);
    return {dacComponent(c[0]), dacComponent(c[1]), dacComponent(c[2])};
}

constexpr int kFullWeight = 15;

// The grey of the lit outputs' weights: their sum over 15 of full white.
Rgb monochromeRgb(uint8_t value, const OutputWeights& weights) {
    int sum = 0;
    for (int output = 0; output < kColourOutputs; ++output) {
        sum += ((value >> output) & 1) * weights[static_cast<std::size_t>(output)];
    }
    const auto grey = static_cast<uint8_t>(std::min(sum, kFullWeight) * 255 / kFullWeight);
    return {grey, grey, grey};
}

}  // namespace

VideoAdapter& video() {
    static VideoAdapter adapter;
    return adapter;
}

VideoAdapter::VideoAdapter() {
    setTextMode();
}

void VideoAdapter::reset() {
    saved_.reset();
    mode_.graphics = false;
    setTextMode();
}

void VideoAdapter::setTextMode() {
    if (mode_.graphics) {
        // The screen's memory becomes the last graphics screen as it stands: nothing is copied.
        std::vector<Rgb> palette = shownPalette();
        saved_ = ScreenImage{mode_.width, mode_.height, std::move(pixels_), std::move(palette)};
    }
    mode_ = VideoMode{};
    pixels_.clear();
    cells_.fill(TextCell{});
    cursor_ = {};
    loadDefaultPalette();
    changed();
}

void VideoAdapter::setGraphicsMode(int width, int height, int colours, ColourOutput output) {
    mode_ = {true, width, height, colours, output};
    if (saved_) {
        // Out of sight while a graphics screen is shown: its memory, already touched, is reused.
        pixels_ = std::move(saved_->pixels);
        saved_.reset();
    }
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    cursor_ = {};
    loadDefaultPalette();
    changed();
}

void VideoAdapter::loadDefaultPalette() {
    ++paletteChanges_;
    registers_ = kDefaultRegisters;
    for (auto& entry : dac_) {
        entry = {0, 0, 0};
    }
    for (int i = 0; i < kEgaColours; ++i) {
        dac_[static_cast<std::size_t>(i)] = egaComponents(static_cast<uint8_t>(i));
    }
}

uint8_t VideoAdapter::pixel(int x, int y) const {
    if (!mode_.graphics || x < 0 || y < 0 || x >= mode_.width || y >= mode_.height) {
        return 0;
    }
    return pixels_[static_cast<std::size_t>(y) * rowLength() + static_cast<std::size_t>(x)];
}

void VideoAdapter::fill(int left, int top, int right, int bottom, uint8_t colour) {
    if (!mode_.graphics) {
        return;
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mode_.width - 1);
    bottom = std::min(bottom, mode_.height - 1);
    for (int y = top; y <= bottom && left <= right; ++y) {
        std::fill(pixelRow(y) + left, pixelRow(y) + right + 1, colour);
    }
    changed();
}

uint8_t VideoAdapter::paletteRegister(int index) const {
    return registers_[static_cast<std::size_t>(index & (kPaletteRegisters - 1))];
}

void VideoAdapter::setPaletteRegister(int index, uint8_t value) {
    if (index < 0 || index >= kPaletteRegisters) {
        return;
    }
    registers_[static_cast<std::size_t>(index)] = value & kSixBits;
    ++paletteChanges_;
    changed();
}

void VideoAdapter::setDacEntry(int entry, uint8_t red, uint8_t green, uint8_t blue) {
    if (entry < 0 || entry >= kDacEntries) {
        return;
    }
    dac_[static_cast<std::size_t>(entry)] = {static_cast<uint8_t>(red & kSixBits),
                                             static_cast<uint8_t>(green & kSixBits),
                                             static_cast<uint8_t>(blue & kSixBits)};
    ++paletteChanges_;
    changed();
}

void VideoAdapter::setMonitor(Monitor monitor) {
    monitor_ = std::move(monitor);
    ++paletteChanges_;
    changed();
}

Rgb VideoAdapter::colourRgb(int colour) const {
    if (mode_.output == ColourOutput::TwoColour) {
        return colour == 0 ? Rgb{0, 0, 0} : monitor_.phosphor;
    }
    const uint8_t value = paletteRegister(colour);
    // The EGA's graphics and text screens drive the six outputs with the register's bits.
    const bool egaOutputs = mode_.output == ColourOutput::EgaBits || !mode_.graphics;
    if (egaOutputs && monitor_.monochrome) {
        if (const std::optional<OutputWeights> weights = monitor_.monochrome()) {
            return monochromeRgb(value, *weights);
        }
    }
    if (mode_.output == ColourOutput::EgaBits) {
        return egaRgb(value);
    }
    const auto& entry = dac_[value];
    return {dacComponent(entry[0]), dacComponent(entry[1]), dacComponent(entry[2])};
}

TextCell VideoAdapter::cell(int column, int row) const {
    if (column < 0 || row < 0 || column >= kTextColumns || row >= kTextRows) {
        return {};
    }
    return cells_[static_cast<std::size_t>(row * kTextColumns + column)];
}

void VideoAdapter::setCell(int column, int row, TextCell cell) {
    if (column < 0 || row < 0 || column >= kTextColumns || row >= kTextRows) {
        return;
    }
    cells_[static_cast<std::size_t>(row * kTextColumns + column)] = cell;
    changed();
}

void VideoAdapter::scrollUp(int left, int top, int right, int bottom, uint8_t attribute) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kTextColumns - 1);
    bottom = std::min(bottom, kTextRows - 1);
    if (left > right || top > bottom) {
        return;
    }
    const auto at = [this](int column, int row) {
        return cells_.begin() + row * kTextColumns + column;
    };
    for (int row = top; row < bottom; ++row) {
        std::copy(at(left, row + 1), at(right + 1, row + 1), at(left, row));
    }
    std::fill(at(left, bottom), at(right + 1, bottom), TextCell{' ', attribute});
    changed();
}

void VideoAdapter::setCursor(CursorPosition position) {
    cursor_ = {std::clamp(position.column, 0, kTextColumns - 1),
               std::clamp(position.row, 0, kTextRows - 1)};
    changed();
}

std::vector<Rgb> VideoAdapter::shownPalette() const {
    std::vector<Rgb> palette;
    for (int colour = 0; colour < mode_.colours; ++colour) {
        palette.push_back(colourRgb(colour));
    }
    return palette;
}

ScreenImage VideoAdapter::currentScreen() const {
    return {mode_.width, mode_.height, pixels_, shownPalette()};
}

std::optional<ScreenImage> VideoAdapter::lastGraphicsScreen() const {
    if (mode_.graphics) {
        return currentScreen();
    }
    return saved_;
}

}  // namespace pc
