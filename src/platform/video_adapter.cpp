// The video adapter: screen memory, palette registers and DAC, and the light they make.
#include "platform/video_adapter.h"

#include <algorithm>
#include <new>

namespace pc {
namespace {

// The EGA power-on palette: the low eight colours, brown (20) for 6, then the bright ones.
constexpr std::array<uint8_t, kPaletteRegisters> kDefaultRegisters = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

constexpr int kEgaColours = 64;

// A 6-bit DAC component as an 8-bit one.
constexpr uint8_t dacComponent(uint8_t value) {
    // Adding 31, just under half of 63, rounds to the nearest value: 32 is 129.5 on the 8-bit
    // scale and gives 130, and 63 gives 255.
    return static_cast<uint8_t>(((value & kSixBits) * 255 + 31) / 63);
}

// An EGA palette register value as 6-bit components: bits 2, 1, 0 drive the primary red, green
// and blue outputs at two thirds, bits 5, 4, 3 the secondary ones at one third.
constexpr std::array<uint8_t, 3> egaComponents(uint8_t value) {
    // Register value 20 has bits 2 and 4 set, so red is 42, green 21 and blue 0, which is brown.
    // Both bits of one colour add up to 63, full scale.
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
    // Without the cap a sum above 15 would overflow the byte. A sum of 10 gives 170.
    const auto grey = static_cast<uint8_t>(std::min(sum, kFullWeight) * 255 / kFullWeight);
    return {grey, grey, grey};
}

}  // namespace

VideoAdapter& video() {
    static VideoAdapter adapter;
    return adapter;
}

// The registers and the DAC start as zeros; the switch to text mode loads their defaults.
VideoAdapter::VideoAdapter() {
    setTextMode();
}

// Clearing the graphics flag first keeps setTextMode() from saving the current screen again, so
// lastGraphicsScreen() has nothing to return afterwards. The monitor stays attached and the change
// counters run on.
void VideoAdapter::reset() {
    saved_.reset();
    mode_.graphics = false;
    setTextMode();
}

void VideoAdapter::setTextMode() {
    // This has to come before mode_ and the palette are replaced, since shownPalette() works from
    // both. From text mode to text mode, an earlier saved screen is kept.
    if (mode_.graphics) {
        // The pixel memory keeps the last graphics screen as it stands: nothing is copied.
        saved_ = SavedScreen{mode_, shownPalette()};
    }
    mode_ = VideoMode{};
    cells_.fill(TextCell{});
    cursor_ = {};
    loadDefaultPalette();
    changed();
}

// The pixel memory grows but never shrinks: after 640 x 350 (224000 bytes), a 320 x 200 screen
// (64000 bytes) reuses the same block and only needs clearing.
void VideoAdapter::setGraphicsMode(int width, int height, int colours, ColourOutput output) {
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (size > pixelCapacity_) {
        // Fresh memory comes zeroed, and the system maps its pages only once they are drawn on.
        pixels_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
        if (!pixels_) {
            throw std::bad_alloc();
        }
        pixelCapacity_ = size;
        drawn_ = {};
    } else {
        // drawn_ was recorded in rows of the old width, so this must run before drawnRowLength_
        // takes the new one.
        clearDrawn();
    }
    drawnRowLength_ = width;
    mode_ = {true, width, height, colours, output};
    // The saved screen's pixels have just been cleared or replaced, so its mode and palette must
    // go with them.
    saved_.reset();
    cursor_ = {};
    loadDefaultPalette();
    changed();
}

void VideoAdapter::clearDrawn() {
    if (drawn_.empty()) {
        return;
    }
    const auto at = [this](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(drawnRowLength_) +
               static_cast<std::size_t>(x);
    };
    // One run from the box's first pixel to its last, including the pixels beside the box in
    // between, which are 0 already. With rows of 320, a box from (10, 2) to (20, 3) clears offsets
    // 650 to 980.
    std::fill(pixels_.get() + at(drawn_.left, drawn_.top),
              pixels_.get() + at(drawn_.right, drawn_.bottom) + 1, uint8_t{0});
    drawn_ = {};
}

// Entries from 64 up become black. Only the palette counter moves here; the callers call changed()
// themselves.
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
    return pixelRow(y)[x];
}

// A box wholly off the screen comes back with crossed edges, which empty() reports: left 700 on a
// screen 640 wide gives left 700, right 639.
VideoAdapter::Box VideoAdapter::onScreen(int left, int top, int right, int bottom) const {
    return {std::max(left, 0), std::max(top, 0), std::min(right, mode_.width - 1),
            std::min(bottom, mode_.height - 1)};
}

// Grows drawn_ to the smallest box around both, which may take in untouched pixels; the rule is
// only that no pixel outside it differs from 0. An empty box is skipped because its crossed edges
// would still stretch the result.
void VideoAdapter::extendDrawn(const Box& box) {
    if (box.empty()) {
        return;
    }
    drawn_ = drawn_.empty()
                 ? box
                 : Box{std::min(drawn_.left, box.left), std::min(drawn_.top, box.top),
                       std::max(drawn_.right, box.right), std::max(drawn_.bottom, box.bottom)};
}

void VideoAdapter::drew(int left, int top, int right, int bottom) {
    // In text mode mode_ measures in characters, so clipping pixels against it would give a wrong
    // box.
    if (mode_.graphics) {
        extendDrawn(onScreen(left, top, right, bottom));
    }
    changed();
}

void VideoAdapter::fill(int left, int top, int right, int bottom, uint8_t colour) {
    if (!mode_.graphics) {
        return;
    }
    Box box = onScreen(left, top, right, bottom);
    if (colour == 0) {
        // Outside what was drawn on, the screen is colour 0 already.
        const bool coversDrawn = box.left <= drawn_.left && box.top <= drawn_.top &&
                                 box.right >= drawn_.right && box.bottom >= drawn_.bottom;
        box = {std::max(box.left, drawn_.left), std::max(box.top, drawn_.top),
               std::min(box.right, drawn_.right), std::min(box.bottom, drawn_.bottom)};
        if (coversDrawn) {
            drawn_ = {};
        }
    } else {
        extendDrawn(box);
    }
    // The box may be empty here; testing left against right keeps std::fill from being given a
    // reversed range.
    for (int y = box.top; y <= box.bottom && box.left <= box.right; ++y) {
        std::fill(pixelRow(y) + box.left, pixelRow(y) + box.right + 1, colour);
    }
    changed();
}

// The index wraps, so 17 reads register 1 and colourRgb() can pass on any colour number.
// setPaletteRegister() ignores an index out of range instead.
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
    // The light of a colour number depends on the monitor too, so anyone keeping computed colours
    // must compute them again.
    ++paletteChanges_;
    changed();
}

// Takes the first path that applies: the phosphor for two-colour screens, grey for a monochrome
// monitor on EGA outputs, the register's own bits for EgaBits, and the DAC for the rest, including
// text on a colour monitor.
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
    // Register values have six bits, so only entries 0 to 63 are reached from here. With the
    // defaults, colour 6 goes through register value 20 to the entry 42, 21, 0 and shows as 170,
    // 85, 0.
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

// The edges are cut to the screen first; a range that ends up empty writes nothing but still
// counts as a change.
void VideoAdapter::fillCells(int left, int top, int right, int bottom, TextCell cell) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kTextColumns - 1);
    bottom = std::min(bottom, kTextRows - 1);
    for (int row = top; row <= bottom && left <= right; ++row) {
        const auto first = cells_.begin() + row * kTextColumns;
        std::fill(first + left, first + right + 1, cell);
    }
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
    // Going downwards, each row is read before it is overwritten; the other way round, the bottom
    // row would be copied all the way up. With top equal to bottom nothing is copied and the one
    // row is just blanked.
    for (int row = top; row < bottom; ++row) {
        std::copy(at(left, row + 1), at(right + 1, row + 1), at(left, row));
    }
    std::fill(at(left, bottom), at(right + 1, bottom), TextCell{' ', attribute});
    changed();
}

// A position off the screen moves to the nearest edge, so column 80 becomes 79.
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

// Copies the pixels from the start of the pixel memory, so the image stays as it is when drawing
// goes on. The mode given must be the one the pixels were drawn in, as its width sets the row
// length.
ScreenImage VideoAdapter::screenOf(const VideoMode& mode, std::vector<Rgb> palette) const {
    const uint8_t* const pixels = pixels_.get();
    return {mode.width, mode.height,
            std::vector<uint8_t>(pixels, pixels + static_cast<std::size_t>(mode.width) *
                                                      static_cast<std::size_t>(mode.height)),
            std::move(palette)};
}

std::optional<ScreenImage> VideoAdapter::lastGraphicsScreen() const {
    if (mode_.graphics) {
        return screenOf(mode_, shownPalette());
    }
    // The palette kept at the switch is used, because the registers and DAC have been loaded with
    // the defaults since then.
    if (saved_) {
        return screenOf(saved_->mode, saved_->palette);
    }
    return std::nullopt;
}

}  // namespace pc
