// The window: the screen at 4:3 with nearest-neighbour scaling, the keyboard, the bell as a
// flash, F12 for a screenshot, and closing the window as the power switch. Part of the SDL
// module; the program reaches it through sstv_window_entry.
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/display.h"
#include "host/display_image.h"
#include "host/sdl/sdl_keys.h"
#include "host/signals.h"
#include "host/snapshot.h"
#include "host/waterfall.h"
#include "host/window_entry.h"
#include "platform/machine.h"

namespace host {
namespace {

constexpr const char* kTitle = "sstv";
constexpr int kMinimumWidth = 640;
constexpr Uint64 kFrameMilliseconds = 1000 / 60;
// Asking the window system for events costs a system call; a key is still taken within 2 ms.
constexpr Uint64 kPumpMilliseconds = 2;
constexpr Uint64 kBellFlashMilliseconds = 120;
constexpr Uint8 kBellFlashAlpha = 96;
constexpr int kMaxScreenshots = 9999;
// A screenshot's name stays in the title bar this long before the status takes it back.
constexpr Uint64 kScreenshotTitleMilliseconds = 3000;
// The waterfall: 5 Hz a column, a line every 50 ms, a strip a quarter as high as the screen
// (6 s of lines).
constexpr int kWaterfallColumns = 300;
constexpr int kWaterfallRows = 120;
constexpr Uint64 kWaterfallLineMilliseconds = 50;

// The first free name of the form sstv-screen-NNNN.png in the current directory.
std::filesystem::path freeScreenshotName() {
    for (int n = 1; n <= kMaxScreenshots; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "sstv-screen-%04d.png", n);
        std::error_code ignored;
        if (!std::filesystem::exists(name, ignored)) {
            return name;
        }
    }
    return {};
}

// Starts SDL's video on the desktop that the environment names; what is wrong when it cannot.
// SDL would otherwise fall back to drawing offscreen, which shows nothing; SDL_VIDEODRIVER may
// still ask for that.
std::string startVideo() {
    // The host handles Ctrl-C and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const bool driverChosen = chosen != nullptr && *chosen != '\0';
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return SDL_GetError();
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        SDL_Quit();
        return "the desktop cannot be reached";
    }
    return {};
}

class WindowDisplay : public Display {
public:
    WindowDisplay();
    ~WindowDisplay() override;
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    void service() override;
    void awaitInput(int milliseconds) override;
    bool interactive() const override { return true; }
    void showStatus(const std::string& text) override;
    void showSpectrum(const radio::SignalMonitor& monitor, bool shown) override;

private:
    void handle(const SDL_Event& event);
    void saveScreenshot();
    void draw(Uint64 now);
    void fitTo(int width, int height);
    void fitWindow();
    void toggleWaterfall();
    void drawWaterfall(const SDL_Rect& where);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    uint64_t drawnChanges_ = 0;
    bool stale_ = true;  // the window needs drawing whatever the screen did
    Uint64 lastFrame_ = 0;
    Uint64 lastPump_ = 0;
    uint64_t bellsSeen_ = 0;
    Uint64 flashUntil_ = 0;
    bool flashShown_ = false;
    std::string title_ = kTitle;
    Uint64 screenshotTitleUntil_ = 0;
    std::unique_ptr<Waterfall> waterfall_;
    bool waterfallShown_ = false;
    SDL_Texture* waterfallTexture_ = nullptr;
    Uint64 lastWaterfallLine_ = 0;
};

WindowDisplay::WindowDisplay() {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // One small picture a frame: the software renderer and the window system's own framebuffer
    // draw it for a fraction of what OpenGL costs, above all where OpenGL itself runs in
    // software. The environment variables of these hints override them.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (const std::string why = startVideo(); !why.empty()) {
        throw DisplayError("--display window: no display to open a window on (" + why + ")");
    }
    const ShownSize size = ShownSizeOf(pc::kTextColumns * 8, pc::kTextRows * 16);
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                               size.height, SDL_WINDOW_RESIZABLE);
    renderer_ = window_ == nullptr ? nullptr : SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        const std::string why = SDL_GetError();
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        SDL_Quit();
        throw DisplayError("--display window: cannot open a window (" + why + ")");
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_StartTextInput();
    bellsSeen_ = pc::bellCount();
}

WindowDisplay::~WindowDisplay() {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    if (waterfallTexture_ != nullptr) {
        SDL_DestroyTexture(waterfallTexture_);
    }
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void WindowDisplay::service() {
    const Uint64 now = SDL_GetTicks64();
    if (now - lastPump_ < kPumpMilliseconds) {
        return;
    }
    lastPump_ = now;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handle(event);
    }
    if (pc::bellCount() != bellsSeen_) {
        bellsSeen_ = pc::bellCount();
        flashUntil_ = now + kBellFlashMilliseconds;
    }
    if (waterfallShown_ && now - lastWaterfallLine_ >= kWaterfallLineMilliseconds) {
        lastWaterfallLine_ = now;
        waterfall_->addLine();
        stale_ = true;
    }
    const bool flash = now < flashUntil_;
    const bool due = stale_ || flash != flashShown_ || pc::video().changes() != drawnChanges_;
    if (due && now - lastFrame_ >= kFrameMilliseconds) {
        draw(now);
        flashShown_ = flash;
    }
}

void WindowDisplay::awaitInput(int milliseconds) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds) != 0) {
        handle(event);
    }
    lastPump_ = 0;  // take what came with it at once
    service();
}

void WindowDisplay::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            throw WindowClosed{};
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                throw WindowClosed{};
            }
            stale_ = true;  // exposed, resized: draw again
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_F12) {
                saveScreenshot();
            } else if (event.key.keysym.sym == SDLK_F11) {
                toggleWaterfall();
            } else if (const auto key =
                           PcKeyOfKeyPress(event.key.keysym.sym, event.key.keysym.mod)) {
                TypeKey(*key);
            }
            break;
        case SDL_TEXTINPUT:
            for (const uint8_t code : PcCodesOfText(event.text.text)) {
                pc::pushKey(code);
            }
            break;
        default:
            break;
    }
}

void WindowDisplay::saveScreenshot() {
    const std::filesystem::path name = freeScreenshotName();
    const bool saved = !name.empty() && WritePalettedPng(name, ShownScreen());
    const std::string title =
        std::string(kTitle) + " - " +
        (saved ? "screenshot saved: " + name.string() : std::string("screenshot not saved"));
    SDL_SetWindowTitle(window_, title.c_str());
    title_ = title;
    screenshotTitleUntil_ = SDL_GetTicks64() + kScreenshotTitleMilliseconds;
}

void WindowDisplay::showStatus(const std::string& text) {
    const std::string title = std::string(kTitle) + " - " + text;
    if (title == title_ || SDL_GetTicks64() < screenshotTitleUntil_) {
        return;
    }
    title_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
}

void WindowDisplay::showSpectrum(const radio::SignalMonitor& monitor, bool shown) {
    waterfall_ = std::make_unique<Waterfall>(monitor, kWaterfallColumns, kWaterfallRows);
    waterfallTexture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                          kWaterfallColumns, kWaterfallRows);
    waterfallShown_ = shown && waterfallTexture_ != nullptr;
    fitWindow();
}

void WindowDisplay::toggleWaterfall() {
    if (waterfall_ == nullptr || waterfallTexture_ == nullptr) {
        return;
    }
    waterfallShown_ = !waterfallShown_;
    fitWindow();
}

// A new shape of screen: a texture of its size, and a window large enough to show it.
void WindowDisplay::fitTo(int width, int height) {
    if (texture_ != nullptr) {
        SDL_DestroyTexture(texture_);
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    textureWidth_ = width;
    textureHeight_ = height;
    fitWindow();
}

// The screen at 4:3 and the waterfall's strip below it when shown; the window grows to show them
// at a whole scale, and shrinks back when the strip goes.
void WindowDisplay::fitWindow() {
    stale_ = true;
    if (textureWidth_ == 0) {
        return;
    }
    const ShownSize screen = ShownSizeOf(textureWidth_, textureHeight_);
    const int strip = waterfallShown_ ? screen.height / 4 : 0;
    SDL_RenderSetLogicalSize(renderer_, screen.width, screen.height + strip);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    const int scale = std::max(1, windowWidth / screen.width);
    const int minimumScale = (kMinimumWidth + screen.width - 1) / screen.width;
    if (windowWidth < screen.width || windowHeight < screen.height + strip) {
        SDL_SetWindowSize(window_, screen.width * minimumScale,
                          (screen.height + strip) * minimumScale);
    } else if (windowHeight * screen.width != (screen.height + strip) * windowWidth) {
        SDL_SetWindowSize(window_, screen.width * scale, (screen.height + strip) * scale);
    }
}

void WindowDisplay::drawWaterfall(const SDL_Rect& where) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(waterfallTexture_, nullptr, &pixels, &pitch) != 0) {
        return;
    }
    for (int y = 0; y < waterfall_->height(); ++y) {
        waterfall_->drawRow(y, reinterpret_cast<Uint32*>(static_cast<uint8_t*>(pixels) +
                                                         static_cast<std::ptrdiff_t>(y) * pitch));
    }
    SDL_UnlockTexture(waterfallTexture_);
    SDL_RenderCopy(renderer_, waterfallTexture_, nullptr, &where);
}

// Graphics screens are read straight from the adapter: they change with every row received.
void WindowDisplay::draw(Uint64 now) {
    const pc::VideoAdapter& adapter = pc::video();
    std::optional<pc::ScreenImage> text;
    if (!adapter.mode().graphics) {
        text = ShownScreen();
    }
    const int width = text ? text->width : adapter.mode().width;
    const int height = text ? text->height : adapter.mode().height;
    if (width != textureWidth_ || height != textureHeight_ || texture_ == nullptr) {
        fitTo(width, height);
    }
    drawnChanges_ = adapter.changes();
    stale_ = false;
    lastFrame_ = now;

    std::array<Uint32, pc::kDacEntries> light{};
    for (std::size_t colour = 0; colour < light.size(); ++colour) {
        const pc::Rgb c = text ? (colour < text->palette.size() ? text->palette[colour] : pc::Rgb{})
                               : adapter.colourRgb(static_cast<int>(colour));
        light[colour] = Uint32{0xFF000000} | Uint32{c.red} << 16 | Uint32{c.green} << 8 | c.blue;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) {
        return;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* in =
            text ? text->pixels.data() + static_cast<std::size_t>(y * width) : adapter.pixelRow(y);
        auto* out = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(pixels) +
                                              static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < width; ++x) {
            out[x] = light[in[x]];
        }
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const ShownSize screen = ShownSizeOf(width, height);
    const SDL_Rect screenArea{0, 0, screen.width, screen.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &screenArea);
    if (now < flashUntil_) {
        SDL_SetRenderDrawColor(renderer_, 255, 255, 255, kBellFlashAlpha);
        SDL_RenderFillRect(renderer_, &screenArea);
    }
    if (waterfallShown_) {
        drawWaterfall(SDL_Rect{0, screen.height, screen.width, screen.height / 4});
    }
    SDL_RenderPresent(renderer_);
}

std::unique_ptr<Display> openWindow() {
    return std::make_unique<WindowDisplay>();
}

bool desktopAnswers() {
    const bool reachable = startVideo().empty();
    if (reachable) {
        SDL_Quit();
    }
    return reachable;
}

}  // namespace
}  // namespace host

extern "C" const host::WindowEntry sstv_window_entry{&host::openWindow, &host::desktopAnswers};
