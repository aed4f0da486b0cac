// The terminal: the text screen as characters in its 16 colours with the cursor, the graphics
// screen as a picture (block characters in 24-bit or 256 colours, or real pixels where the
// terminal shows sixel or kitty images), the keys typed there, and the last row for the status.
// The terminal module (ncurses, chafa); the program reaches it through sstv_terminal_entry.
#include <chafa.h>
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/display.h"
#include "host/signals.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal_colours.h"
#include "host/terminal_entry.h"
#include "host/terminal_layout.h"
#include "host/terminal_restore.h"
#include "platform/cp437.h"
#include "platform/machine.h"

// POSIX leaves the declaration of this to the program; chafa detects the terminal from these
// variables.
extern char** environ;

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// Asking the terminal for keys costs a system call; a key is still taken within 2 ms.
constexpr auto kPumpInterval = std::chrono::milliseconds(2);
// The shortest time between two drawings, 50 a second for text and 10 for pictures, which cost far
// more to convert and send. Changes that come sooner are gathered into the next drawing.
constexpr auto kTextFrameInterval = std::chrono::milliseconds(20);
constexpr auto kGraphicsFrameInterval = std::chrono::milliseconds(100);
// Long enough for an escape sequence over a slow link, short enough that Esc feels immediate.
constexpr int kEscapeDelayMilliseconds = 25;
constexpr int kTextColours = 16;
constexpr int kBackgrounds = 8;
// Pair 0 is the terminal's own default and cannot be relied on for a colour, so the 16 * 8
// combinations take pairs 1 to 128 and the terminal must offer 129.
constexpr int kPairsNeeded = 1 + kTextColours * kBackgrounds;
// From this many colours on, a colour number is taken as the red, green and blue bytes themselves
// instead of an index into a palette.
constexpr int kDirectColours = 1 << 24;
constexpr uint8_t kForegroundBits = 0x0F;
constexpr uint8_t kBackgroundBits = 0x07;  // bit 7 would blink, which is not shown
constexpr int kBytesPerPixel = 4;
constexpr uint8_t kOpaque = 0xFF;
// A terminal type that only prints lines.
std::string terminfoString(const char* name) {
    // tigetstr answers null for a capability the terminal lacks and -1 for a name that is no
    // string capability. Both become an empty string, so callers can join results without
    // checking. The terminal description must be loaded first, which newterm does.
    const char* value = tigetstr(name);
    return value == nullptr || value == reinterpret_cast<const char*>(-1) ? std::string()
                                                                          : std::string(value);
}

std::string cursorTo(int row, int column) {
    // Looked up once, at the first call, so that call must come after newterm. Rows and columns
    // count from 0.
    static const std::string address = terminfoString("cup");
    const char* move = address.empty() ? nullptr : tiparm(address.c_str(), row, column);
    return move == nullptr ? std::string() : std::string(move);
}

// Goes straight to the descriptor, past both stdio and curses. write() may take only part of a
// large picture, so the loop goes on from where it stopped.
void writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return;  // the terminal has gone; nothing more can be shown
        }
        done += static_cast<std::size_t>(n);
    }
}

// Characters are shown in UTF-8 whatever the environment's locale says about the terminal.
void chooseUtf8() {
    // The environment's own locale is kept when it is UTF-8 already; only another encoding is
    // replaced. This has to happen before newterm, because curses follows the locale when it puts
    // out wide characters.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// How the graphics screen becomes a picture in this terminal.
struct PictureStyle {
    ChafaPixelMode pixels = CHAFA_PIXEL_MODE_SYMBOLS;
    ChafaCanvasMode colours = CHAFA_CANVAS_MODE_INDEXED_256;
    int cellWidth = 0;  // pixels of one cell, for real pixels
    int cellHeight = 0;
};

// Picks the best that the terminal offers: kitty images before sixels, and block characters when
// there is neither. COLORS is read here, so curses must have started its colours by now.
PictureStyle pictureStyleFor(ChafaTermInfo* info) {
    PictureStyle style;
    winsize size{};
    // Many terminals report their size in cells but leave the pixel fields 0. Without the pixels
    // of a cell a real image cannot be fitted to its area, so the style then stays with block
    // characters. The tests for zero also guard the divisions below.
    const bool cellPixelsKnown = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
                                 size.ws_xpixel > 0 && size.ws_ypixel > 0 && size.ws_col > 0 &&
                                 size.ws_row > 0;
    if (cellPixelsKnown) {
        // A window 1920 pixels wide with 240 columns has cells 8 pixels wide; a remainder is
        // dropped.
        style.cellWidth = size.ws_xpixel / size.ws_col;
        style.cellHeight = size.ws_ypixel / size.ws_row;
        if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
            style.pixels = CHAFA_PIXEL_MODE_KITTY;
        } else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
            style.pixels = CHAFA_PIXEL_MODE_SIXELS;
        }
    }
    if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
        style.colours = CHAFA_CANVAS_MODE_TRUECOLOR;
    } else if (COLORS >= 256) {
        style.colours = CHAFA_CANVAS_MODE_INDEXED_256;
    } else {
        style.colours = CHAFA_CANVAS_MODE_INDEXED_16;
    }
    return style;
}

class TerminalDisplay : public Display {
public:
    TerminalDisplay();
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    void service() override;
    void awaitInput(int milliseconds) override;
    bool interactive() const override { return true; }
    bool inTerminal() const override { return true; }
    void showStatus(const std::string& text) override;

private:
    void readKeys();
    void draw(Clock::time_point now);
    void drawText();
    void drawStatus();
    void drawGraphics();
    void updateTextColours();
    void releasePicture();

    // Owned by this object, as are the three chafa objects below. The canvas alone comes and goes
    // while the display lives; it is null until a picture is first drawn.
    SCREEN* screen_ = nullptr;
    ChafaTermInfo* termInfo_ = nullptr;
    ChafaSymbolMap* symbols_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    PictureStyle style_;
    // The area and the picture size that canvas_ was built for; drawGraphics compares them to see
    // whether it still fits.
    CellArea canvasArea_;
    int canvasWidth_ = 0;
    int canvasHeight_ = 0;
    // Kept between frames so that its memory is used again.
    std::vector<uint8_t> rgba_;
    std::vector<std::string> shownRows_;  // the picture's rows as last written

    bool colour_ = false;
    std::array<int, kTextColours> textColours_{};
    bool coloursSet_ = false;

    std::string status_;
    bool statusChanged_ = false;
    bool stale_ = true;  // the whole terminal needs drawing whatever the screen did
    bool graphicsShown_ = false;
    // The adapter's change count at the last drawing. A different count means that something is to
    // be drawn.
    uint64_t drawnChanges_ = 0;
    uint64_t bellsSeen_ = 0;
    Clock::time_point lastPump_{};
    Clock::time_point lastFrame_{};
};

TerminalDisplay::TerminalDisplay() {
    if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) {
        throw DisplayError("--display terminal: standard input and output are not a terminal");
    }
    // Held until the constructor ends, through failures too, since its destructor runs when an
    // exception leaves.
    const TimerSignalHeld held;
    chooseUtf8();
    // Has to come before newterm, which changes the modes that are to be remembered.
    RememberTerminalModes(STDOUT_FILENO);
    set_escdelay(kEscapeDelayMilliseconds);
    screen_ = newterm(nullptr, stdout, stdin);
    if (screen_ == nullptr) {
        throw DisplayError("--display terminal: the terminal type is unknown (TERM)");
    }
    // Both the text and the picture depend on placing the cursor. The destructor does not run when
    // a constructor throws, so curses is shut down by hand here.
    if (terminfoString("cup").empty()) {
        endwin();
        delscreen(screen_);
        throw DisplayError("--display terminal: this terminal cannot place the cursor (TERM)");
    }
    // The strings are built now, while terminfo can be asked, and in the order of use: plain
    // attributes, visible cursor, keypad mode off, and last the return from the alternate screen.
    RestoreTerminalOnCrash(terminfoString("sgr0") + terminfoString("cnorm") +
                           terminfoString("rmkx") + terminfoString("rmcup"));
    cbreak();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    // Makes get_wch return ERR at once when no key waits; readKeys relies on this to end its loop.
    nodelay(stdscr, TRUE);
    // start_color has to run before COLOR_PAIRS is read, as it sets that value. With too few pairs
    // the text is drawn in the terminal's default colours.
    colour_ = has_colors() && start_color() == OK && COLOR_PAIRS >= kPairsNeeded;

    termInfo_ = chafa_term_db_detect(chafa_term_db_get_default(), environ);
    style_ = pictureStyleFor(termInfo_);
    symbols_ = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols_, CHAFA_SYMBOL_TAG_BLOCK);
    // Bells rung before the display opened are not sounded.
    bellsSeen_ = pc::bellCount();
}

TerminalDisplay::~TerminalDisplay() {
    const TimerSignalHeld held;
    releasePicture();
    chafa_symbol_map_unref(symbols_);
    chafa_term_info_unref(termInfo_);
    endwin();
    delscreen(screen_);
    // Comes last, so that a crash during the shutdown above still gives the terminal back.
    ForgetTerminalOnCrash();
}

// Forgetting the rows along with the canvas makes the next picture be written in full. It may be
// called when there is no canvas.
void TerminalDisplay::releasePicture() {
    if (canvas_ != nullptr) {
        chafa_canvas_unref(canvas_);
        canvas_ = nullptr;
    }
    shownRows_.clear();
}

// Only notes the text; service draws it when the next frame is due. An unchanged text causes no
// drawing, so this can be called often.
void TerminalDisplay::showStatus(const std::string& text) {
    if (text != status_) {
        status_ = text;
        statusChanged_ = true;
    }
}

void TerminalDisplay::service() {
    const Clock::time_point now = Clock::now();
    if (now - lastPump_ < kPumpInterval) {
        return;
    }
    lastPump_ = now;
    // Neither the key reader's timed waits nor the picture's threads see the timer's signal.
    const TimerSignalHeld held;
    if (ContinuedAfterStop()) {
        stale_ = true;  // the library has drawn its part again, but not the picture
    }
    readKeys();
    if (pc::bellCount() != bellsSeen_) {
        bellsSeen_ = pc::bellCount();
        beep();
    }
    const bool graphics = pc::video().mode().graphics;
    // These conditions last until draw clears them, so a change that comes before the interval has
    // passed is drawn by a later call instead of being lost.
    const bool due = stale_ || statusChanged_ || graphics != graphicsShown_ ||
                     pc::video().changes() != drawnChanges_;
    const auto interval = graphics ? kGraphicsFrameInterval : kTextFrameInterval;
    if (due && now - lastFrame_ >= interval) {
        draw(now);
    }
}

void TerminalDisplay::awaitInput(int milliseconds) {
    // Waits for typed input or for the time to pass, whichever comes first. The result is not
    // needed, because service looks for keys either way and also draws what is due.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    PollFor(&input, 1, std::chrono::milliseconds(milliseconds));
    lastPump_ = {};  // take what came at once
    service();
}

void TerminalDisplay::readKeys() {
    wint_t code = 0;
    for (;;) {
        const int result = get_wch(&code);
        if (result == ERR) {
            return;
        }
        const bool functionKey = result == KEY_CODE_YES;
        // A change of the terminal's size arrives as a key. It asks for a full repaint, and
        // reading goes on with the keys behind it.
        if (functionKey && code == KEY_RESIZE) {
            stale_ = true;
            continue;
        }
        // Keys without a counterpart on the PC keyboard are dropped.
        if (const auto key = PcKeyOfTerminalKey(functionKey, static_cast<uint32_t>(code))) {
            TypeKey(*key);
        }
    }
}

void TerminalDisplay::draw(Clock::time_point now) {
    const bool graphics = pc::video().mode().graphics;
    if (stale_ || graphics != graphicsShown_) {
        // Whatever was drawn outside the library (the picture) goes with a full repaint.
        erase();
        clearok(curscr, TRUE);
        releasePicture();
    }
    // All the reasons for drawing are settled here, before either kind of screen is drawn, so
    // drawGraphics may return early without being called again at once for the same change.
    drawnChanges_ = pc::video().changes();
    graphicsShown_ = graphics;
    stale_ = false;
    statusChanged_ = false;
    lastFrame_ = now;
    if (graphics) {
        drawGraphics();
    } else {
        drawText();
    }
}

// The terminal colour of each of the 16 text colours, through the palette registers as the
// window shows them; the colour pairs follow when the palette changed.
void TerminalDisplay::updateTextColours() {
    std::array<int, kTextColours> colours{};
    for (int colour = 0; colour < kTextColours; ++colour) {
        const pc::Rgb rgb = pc::video().colourRgb(colour);
        // With direct colours, red 0xFF, green 0x80 and blue 0 become 0xFF8000; otherwise the
        // nearest colour among those of the terminal is taken.
        colours[static_cast<std::size_t>(colour)] = COLORS >= kDirectColours
                                                        ? rgb.red << 16 | rgb.green << 8 | rgb.blue
                                                        : NearestTerminalColour(rgb, COLORS);
    }
    // textColours_ starts as all zeros, which a palette could really map to. Without the flag such
    // a first palette would look unchanged and the pairs would never be set up.
    if (coloursSet_ && colours == textColours_) {
        return;
    }
    textColours_ = colours;
    coloursSet_ = true;
    for (int foreground = 0; foreground < kTextColours; ++foreground) {
        for (int background = 0; background < kBackgrounds; ++background) {
            // The same numbering as in drawText; the two must change together. The extended call
            // is needed because direct colour numbers do not fit in a short.
            init_extended_pair(1 + foreground * kBackgrounds + background,
                               colours[static_cast<std::size_t>(foreground)],
                               colours[static_cast<std::size_t>(background)]);
        }
    }
}

void TerminalDisplay::drawText() {
    const pc::VideoAdapter& adapter = pc::video();
    if (colour_) {
        updateTextColours();
    }
    const int rows = std::min(ScreenRows(LINES), pc::kTextRows);
    const int columns = std::min(COLS, pc::kTextColumns);
    const pc::CursorPosition cursor = adapter.cursor();
    // A terminal with fewer rows than the text screen shows a part of it chosen by the cursor's
    // row. From here on, terminal row 0 is text row first.
    const int first = FirstTextRowShown(LINES, cursor.row);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const pc::TextCell cell = adapter.cell(column, first + row);
            // The low four bits are the foreground, bits 4 to 6 the background. Attribute 0x1F is
            // foreground 15 on background 1, so pair 1 + 15 * 8 + 1 = 122.
            const int pair = 1 + (cell.attribute & kForegroundBits) * kBackgrounds +
                             ((cell.attribute >> 4) & kBackgroundBits);
            const wchar_t wide[2] = {static_cast<wchar_t>(cp437::shownCharacter(cell.character)),
                                     0};
            cchar_t shown{};
            int extendedPair = colour_ ? pair : 0;
            // ncurses takes the pair from the last argument when one is given, in place of the
            // short before it.
            setcchar(&shown, wide, A_NORMAL, 0, &extendedPair);
            mvadd_wch(row, column, &shown);
        }
    }
    // Writing the status moves the cursor, so the cursor is put in its place only afterwards.
    drawStatus();
    const bool cursorShown =
        cursor.row >= first && cursor.row < first + rows && cursor.column < columns;
    curs_set(cursorShown ? 1 : 0);
    if (cursorShown) {
        move(cursor.row - first, cursor.column);
    }
    refresh();
}

void TerminalDisplay::drawStatus() {
    // A terminal of one row has none to spare for the status.
    if (LINES < 2) {
        return;
    }
    move(LINES - 1, 0);
    // Removes the rest of a longer status shown before.
    clrtoeol();
    mvaddnstr(LINES - 1, 0, status_.c_str(), static_cast<int>(status_.size()));
}

void TerminalDisplay::drawGraphics() {
    // The library's own output goes out first. The picture is written past the library, and a
    // refresh after it could write over it.
    drawStatus();
    curs_set(0);
    refresh();
    const CellArea area = GraphicsArea(COLS, LINES);
    if (area.columns <= 0) {
        return;
    }
    const pc::VideoAdapter& adapter = pc::video();
    const int width = adapter.mode().width;
    const int height = adapter.mode().height;
    // Building a canvas is needed only when the area or the graphics mode's size changes;
    // otherwise the last one is drawn on again. The new canvas keeps what it needs of the
    // configuration, so ours is released at once.
    if (canvas_ == nullptr || !(area == canvasArea_) || width != canvasWidth_ ||
        height != canvasHeight_) {
        releasePicture();
        ChafaCanvasConfig* config = chafa_canvas_config_new();
        chafa_canvas_config_set_geometry(config, area.columns, area.rows);
        chafa_canvas_config_set_canvas_mode(config, style_.colours);
        chafa_canvas_config_set_pixel_mode(config, style_.pixels);
        if (style_.pixels != CHAFA_PIXEL_MODE_SYMBOLS) {
            chafa_canvas_config_set_cell_geometry(config, style_.cellWidth, style_.cellHeight);
        }
        chafa_canvas_config_set_symbol_map(config, symbols_);
        canvas_ = chafa_canvas_new(config);
        chafa_canvas_config_unref(config);
        canvasArea_ = area;
        canvasWidth_ = width;
        canvasHeight_ = height;
    }
    std::array<pc::Rgb, kTextColours> light{};
    for (int colour = 0; colour < kTextColours; ++colour) {
        // The 16 colours are looked up once for each frame instead of once for each pixel.
        light[static_cast<std::size_t>(colour)] = adapter.colourRgb(colour);
    }
    rgba_.resize(static_cast<std::size_t>(width * height * kBytesPerPixel));
    uint8_t* out = rgba_.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = adapter.pixelRow(y);
        for (int x = 0; x < width; ++x) {
            // The mask keeps the colour number within the 16 entries of the table.
            const pc::Rgb rgb = light[in[x] & (kTextColours - 1)];
            *out++ = rgb.red;
            *out++ = rgb.green;
            *out++ = rgb.blue;
            *out++ = kOpaque;
        }
    }
    chafa_canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba_.data(), width,
                                 height, width * kBytesPerPixel);
    // The caller owns the string that chafa returns. It is copied with its length and then freed.
    GString* printed = chafa_canvas_print(canvas_, termInfo_);
    const std::string picture(printed->str, printed->len);
    g_string_free(printed, TRUE);

    // Block characters come row by row and only the rows that changed are written again; real
    // pixels come as one image.
    std::vector<std::string> rows;
    if (style_.pixels == CHAFA_PIXEL_MODE_SYMBOLS) {
        std::size_t start = 0;
        // Splits at line ends: "ab\ncd" gives "ab" and "cd", the last running to the end of the
        // text. The limit on rows drops an empty piece after a final line end, which would
        // otherwise be placed below the area.
        while (start <= picture.size() && static_cast<int>(rows.size()) < area.rows) {
            const std::size_t end = std::min(picture.find('\n', start), picture.size());
            rows.push_back(picture.substr(start, end - start));
            start = end + 1;
        }
    } else {
        rows.push_back(picture);
    }
    std::string output;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i < shownRows_.size() && shownRows_[i] == rows[i]) {
            continue;
        }
        // Each row is placed by itself, since rows between may be skipped and the area need not
        // begin at the left edge. For real pixels i is 0, the area's top left corner.
        output += cursorTo(area.row + static_cast<int>(i), area.column);
        output += rows[i];
    }
    shownRows_ = std::move(rows);
    if (output.empty()) {
        return;
    }
    int cursorRow = 0;
    int cursorColumn = 0;
    // curscr is what the library takes to be on the terminal now, as opposed to stdscr, which is
    // what it will show next.
    getyx(curscr, cursorRow, cursorColumn);
    // Back where the library believes the cursor is, so that its own updates land right.
    output += terminfoString("sgr0") + cursorTo(cursorRow, cursorColumn);
    writeAll(output);
}

std::unique_ptr<Display> openTerminal() {
    return std::make_unique<TerminalDisplay>();
}

}  // namespace
}  // namespace host

// C linkage keeps the name unmangled, so that it can be found by its plain name. It also gives
// this constant external linkage, which a const object at namespace scope otherwise lacks.
extern "C" const host::TerminalEntry sstv_terminal_entry{&host::openTerminal};
