// The window on a real X server (Xvfb, a display of each test's own, so that tests can run side
// by side): typed keys reach the program, F12 screenshots show the banner and then a picture
// being received, Q ends the run, and closing the window switches the machine off.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/options.h"
#include "host/run_machine.h"
#include "platform/console.h"
#include "platform/fonts.h"
#include "platform/machine.h"
#include "support/child_process.h"
#include "support/png_file.h"
#include "support/receiver_run.h"
#include "support/test_audio.h"
#include "support/x_window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using testing_support::Spawn;
using testing_support::WaitFor;

// Tries each directory of PATH in turn. When no colon is left, find gives npos, which min clamps
// to the length, so the last entry is taken whole and the next start lies past the end. An empty
// entry is tried as "/program", that is, in the root directory.
bool Installed(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// A bare X server has no session bus beside it; without an address libdbus (which SDL loads)
// tries to launch one, and leaks on the way when it cannot.
constexpr const char* kNoSessionBus = "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent";

// An X server of the test's own; Xvfb picks a free display number and tells it.
class XServer : public testing::Test {
protected:
    void SetUp() override {
        if (!Installed("Xvfb") || !Installed("xdotool")) {
            GTEST_SKIP() << "Xvfb and xdotool are needed for the window tests (tools/setup.sh "
                            "installs them)";
        }
        // Xvfb is given the number of the write end on its command line and writes its display
        // number there, so the child has to inherit that descriptor.
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                       "-nolisten", "tcp", "-noreset"},
                      {}, {});
        // With our copy of the write end closed, an Xvfb that dies early gives end of file on the
        // read end. Left open, it would make the loop below wait out its full timeout.
        close(fds[1]);
        ASSERT_GT(xvfb_, 0);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        // Reads one byte at a time up to the newline. The 10 seconds apply to each byte, not to
        // the whole number; a timeout or end of file before the first digit leaves the number
        // empty and fails the check below.
        while (poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
        // Process id and display number together keep tests running side by side out of each
        // other's files. Clearing the directory first removes what an earlier process with the
        // same pair may have left.
        directory_ =
            fs::temp_directory_path() / ("sstv-window-" + std::to_string(getpid()) + "-" + number);
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        testing_support::WriteConfigFile(directory_, {});
    }
    // GoogleTest calls this even after SetUp skipped or failed, so both members may still hold
    // their initial values. The check matters: kill with a pid of -1 would signal every process
    // the user is allowed to signal.
    void TearDown() override {
        if (xvfb_ > 0) {
            kill(xvfb_, SIGTERM);
            WaitFor(xvfb_, 5000ms);
        }
        if (!directory_.empty()) {
            fs::remove_all(directory_);
        }
    }

    // What an X client on our display prints; empty when it fails.
    std::string X(const std::string& command) {
        // The command goes through the shell with DISPLAY set for it alone, so the test's own
        // environment stays unchanged. Error output is dropped, and trailing newlines are cut
        // while inner ones stay, which WaitForWindow needs to separate several ids.
        std::string out;
        FILE* pipe = popen(("DISPLAY=" + display_ + " " + command + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) {
            return out;
        }
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
        while (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    }

    // Polls for a window whose title starts with "sstv" and gives the first id found, or an empty
    // string after 10 seconds. Callers must check for that before passing the id to xdotool.
    std::string WaitForWindow() {
        const Clock::time_point deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            const std::string id = X("xdotool search --name '^sstv'");
            if (!id.empty()) {
                return id.substr(0, id.find('\n'));
            }
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    // Presses F12 and reads the screenshot once the title bar says it was saved.
    std::optional<testing_support::PngImage> Screenshot(const std::string& window) {
        // The count has to agree with the number the program gives its file, so within a run every
        // F12 must go through this method. GoogleTest builds a new fixture for each test, which
        // starts the count at 0001 again.
        const std::string name = "sstv-screen-" + Padded(++screenshots_) + ".png";
        X("xdotool key --window " + window + " F12");
        const Clock::time_point deadline = Clock::now() + 5s;
        while (Clock::now() < deadline) {
            // Waiting for this exact name keeps the message of an earlier screenshot, still in the
            // title bar, from being taken for the new one.
            if (X("xdotool getwindowname " + window).find("screenshot saved: " + name) !=
                std::string::npos) {
                return testing_support::ReadPng(directory_ / name);
            }
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "no " << name << " reported in the title bar";
        return std::nullopt;
    }

    // Pads with zeros to four digits: 7 becomes "0007".
    static std::string Padded(int n) {
        char text[8];
        std::snprintf(text, sizeof text, "%04d", n);
        return text;
    }

    // Stays -1 until Xvfb has been spawned; TearDown relies on it.
    pid_t xvfb_ = -1;
    std::string display_;
    fs::path directory_;
    int screenshots_ = 0;
};

// Reads the text screen back: each cell's lit pixels matched against the 8 x 16 font.
std::vector<std::string> TextOf(const testing_support::PngImage& image) {
    // 80 x 25 cells of 8 x 16 pixels make 640 x 400. An image of another size, such as a graphics
    // screen, gives no rows, so Shows finds nothing in it.
    std::vector<std::string> rows;
    if (image.width != 640 || image.height != 400) {
        return rows;
    }
    for (int row = 0; row < 25; ++row) {
        std::string text;
        for (int column = 0; column < 80; ++column) {
            // Collects the cell in the font's layout, one byte for each line with the leftmost
            // pixel in bit 0x80. Lit pixels at x = 0 and x = 7 give 0x81. Colour is ignored: a
            // pixel counts as lit when it is not 0.
            pc::Glyph8x16 seen{};
            for (int line = 0; line < 16; ++line) {
                for (int x = 0; x < 8; ++x) {
                    if (image.at(column * 8 + x, row * 16 + line) != 0) {
                        seen[static_cast<std::size_t>(line)] |= static_cast<uint8_t>(0x80 >> x);
                    }
                }
            }
            // A cell that matches no glyph reads as '?'. The search starts at 32 and stops at the
            // first match, so a blank cell becomes a space and not a control code that looks the
            // same.
            char found = '?';
            for (int c = 32; c < 256; ++c) {
                if (pc::kFont8x16[static_cast<std::size_t>(c)] == seen) {
                    found = static_cast<char>(c);
                    break;
                }
            }
            text += found;
        }
        rows.push_back(text);
    }
    return rows;
}

// Looks within single rows, so a text that wraps onto the next row is not found.
bool Shows(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows) {
        if (row.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Rows of the picture area (left of the panel) that hold more than a few lit pixels.
int PictureRowsDrawn(const testing_support::PngImage& image) {
    int rows = 0;
    for (png_uint_32 y = 0; y < image.height; ++y) {
        int lit = 0;
        // 479 columns is the width of the picture on a 640 x 480 screen. The caller checks the
        // image size first, so columns 0 to 478 exist.
        for (int x = 0; x < 479; ++x) {
            lit += image.at(x, static_cast<int>(y)) != 0;
        }
        rows += lit > 100;
    }
    return rows;
}

// The program runs as a child at its own pace, so each stage repeats screenshots until the
// expected content appears or a deadline passes. The order follows the program: the banner waits
// for Enter, the picture comes after it, and Q is typed last.
TEST_F(XServer, TheWindowShowsTheBannerTakesKeysAndShowsThePictureBeingReceived) {
    const pid_t sstv = Spawn({SSTV_BINARY, "--input", "demo", "--display", "window"},
                             {"DISPLAY=" + display_, kNoSessionBus}, directory_);
    ASSERT_GT(sstv, 0);
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "no window";

    std::vector<std::string> text;
    const Clock::time_point bannerDeadline = Clock::now() + 10s;
    // The text starts empty, so at least one screenshot is taken. The literal is split after \x81,
    // the u umlaut of code page 437, because the c that follows is a hex digit and would be read
    // as part of the escape.
    while (!Shows(text,
                  "Bitte ENTER dr\x81"
                  "cken") &&
           Clock::now() < bannerDeadline) {
        const auto shot = Screenshot(window);
        ASSERT_TRUE(shot.has_value());
        text = TextOf(*shot);
    }
    EXPECT_TRUE(Shows(text, "SSTV-Programm f. IBM's und Kompatible")) << "the banner";
    EXPECT_TRUE(Shows(text, "de QX7ZR (1989)"));

    X("xdotool key --window " + window + " Return");
    int rows = 0;
    const Clock::time_point pictureDeadline = Clock::now() + 20s;
    while (rows < 30 && Clock::now() < pictureDeadline) {
        std::this_thread::sleep_for(300ms);
        const auto shot = Screenshot(window);
        ASSERT_TRUE(shot.has_value());
        // Until the program has switched to graphics, a screenshot still shows the 640 x 400 text
        // screen, whose characters could light enough pixels to count as picture rows.
        if (shot->width == 640 && shot->height == 480) {
            rows = PictureRowsDrawn(*shot);
        }
    }
    EXPECT_GE(rows, 30) << "rows of the demo picture on the screen";

    X("xdotool type --window " + window + " q");
    EXPECT_EQ(WaitFor(sstv, 10000ms), std::optional<int>(0))
        << "Q typed into the window ends the run";
}

// Columns of a band of rows that show the waterfall's marks: the green of every fifth row or
// more.
using testing_support::CaptureWindow;
using testing_support::WindowPixels;

// The comparison is the whole-number form of "at least a fifth": in a band of 120 rows 24 green
// pixels are enough and 23 are not. The band must not be empty, since 0 >= 0 would report every
// column.
std::vector<int> MarkedColumns(const WindowPixels& pixels, int top, int bottom) {
    std::vector<int> columns;
    for (int x = 0; x < pixels.width; ++x) {
        int green = 0;
        for (int y = top; y < bottom; ++y) {
            green += pixels.at(x, y) == 0x40FF40;
        }
        if (green * 5 >= bottom - top) {
            columns.push_back(x);
        }
    }
    return columns;
}

TEST_F(XServer, AWaterfallAndTheStatusForASignalNeverInScreenshotsOrTheSnapshot) {
    constexpr int kModeC = 3;
    // Written before the program is spawned, since the program opens it by its relative name from
    // this directory.
    testing_support::WriteTestPicturePcm(directory_ / "air.raw", kModeC, 8);
    const pid_t sstv = Spawn({SSTV_BINARY, "--input", "pcm:air.raw", "--display", "window",
                              "--keys", "{Enter} c", "--snapshot", "snapshot.png"},
                             {"DISPLAY=" + display_, kNoSessionBus}, directory_);
    ASSERT_GT(sstv, 0);
    const std::string window = WaitForWindow();
    ASSERT_FALSE(window.empty()) << "no window";
    // The picture under way: the strip has lines with the signal in them.
    std::this_thread::sleep_for(2500ms);
    const std::optional<WindowPixels> shown = CaptureWindow(display_, window);
    ASSERT_TRUE(shown.has_value());
    // The screen at 4:3 and a strip a quarter of its height below.
    const int screenHeight = shown->width * 3 / 4;
    // A window 640 wide has a screen of 480 rows and a strip of 120, 600 in all.
    EXPECT_EQ(shown->height, screenHeight + screenHeight / 4) << shown->width;
    const std::vector<int> marks = MarkedColumns(*shown, screenHeight, shown->height);
    ASSERT_GE(marks.size(), 3u) << "1200, 1500 and 2300 Hz marked";
    // 1000 to 2500 Hz across: the marks at 2/15, 5/15 and 13/15 of the width.
    for (const double at : {2.0 / 15, 5.0 / 15, 13.0 / 15}) {
        // In a window 640 wide the marks are expected at columns 85, 213 and 554, each with a
        // tolerance of 6 columns.
        const int expected = static_cast<int>(at * shown->width);
        EXPECT_TRUE(
            std::any_of(marks.begin(), marks.end(),
                        [&](int x) { return std::abs(x - expected) <= shown->width / 100; }))
            << "a mark near column " << expected;
    }
    EXPECT_TRUE(MarkedColumns(*shown, 0, screenHeight).empty()) << "no mark on the screen above";
    // Black and the marks' green are left out, so the marks alone cannot satisfy the check. The
    // rest must amount to more than two full rows, 1280 pixels at a width of 640.
    int lit = 0;
    for (int y = screenHeight; y < shown->height; ++y) {
        for (int x = 0; x < shown->width; ++x) {
            lit += shown->at(x, y) != 0 && shown->at(x, y) != 0x40FF40;
        }
    }
    EXPECT_GT(lit, shown->width * 2) << "the signal's tones in the strip";

    // Checked before F12 is pressed, because the screenshot message appears in the same title bar.
    EXPECT_NE(X("xdotool getwindowname " + window).find(" dBFS  SNR "), std::string::npos)
        << "the status in the title bar";

    const auto screenshot = Screenshot(window);
    ASSERT_TRUE(screenshot.has_value());
    EXPECT_EQ(screenshot->width, 640u);
    EXPECT_EQ(screenshot->height, 480u) << "the PC's screen alone";

    // F11 takes the strip away and the screen keeps its shape.
    X("xdotool key --window " + window + " F11");
    const Clock::time_point deadline = Clock::now() + 5s;
    std::optional<WindowPixels> without;
    // The window changes some time after the key press, so captures repeat until the shape is 4:3:
    // 480 * 4 equals 640 * 3, while 600 * 4 with the strip does not. On a timeout the last capture
    // remains for the checks below to report.
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        without = CaptureWindow(display_, window);
        if (without && without->height * 4 == without->width * 3) {
            break;
        }
    }
    ASSERT_TRUE(without.has_value());
    EXPECT_EQ(without->height * 4, without->width * 3) << "4:3 without the strip";
    EXPECT_TRUE(MarkedColumns(*without, 0, without->height).empty());

    X("xdotool type --window " + window + " q");
    EXPECT_EQ(WaitFor(sstv, 10000ms), std::optional<int>(0));
    // Read only after the program has ended, since the snapshot is written at the end of the run.
    const testing_support::PngImage snapshot =
        testing_support::ReadPng(directory_ / "snapshot.png");
    EXPECT_EQ(snapshot.width, 640u);
    EXPECT_EQ(snapshot.height, 480u);
}

// The window manager's close button arrives as this event.
void CloseTheWindow() {
    // Stands in for the program that RunMachine runs. The graphics mode comes first so that there
    // is a 640 x 480 screen to write when the run ends.
    pc::video().setGraphicsMode(640, 480, 16, pc::ColourOutput::Dac);  // a snapshot could be taken
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // SDL numbers its windows from 1, so this names the first one created in the process.
    close.window.windowID = 1;
    SDL_PushEvent(&close);
    // The loop has no exit of its own. The run has to end from within kbhit(), and a close event
    // that went unnoticed would hang the test, not fail it.
    for (;;) {
        kbhit();
    }
}

TEST_F(XServer, ClosingTheWindowIsAnOrderlyEndThatWritesTheSnapshot) {
    // Here the machine runs inside the test process, not in a child, so the display and bus
    // address go into the test's own environment.
    setenv("DISPLAY", display_.c_str(), 1);
    // putenv keeps the pointer and does not copy the string, so the string must outlive the call;
    // a literal does.
    putenv(const_cast<char*>(kNoSessionBus));
    host::HostOptions options;
    options.display = host::DisplayMode::Window;
    options.snapshot = (directory_ / "snapshot.png").string();
    EXPECT_EQ(host::RunMachine(options, &CloseTheWindow), 0);
    EXPECT_TRUE(fs::exists(directory_ / "snapshot.png"));
    unsetenv("DISPLAY");
}

TEST(Window, AskedForWithNoDisplayItIsAnErrorBeforeTheMachineStarts) {
    const char* before = std::getenv("DISPLAY");
    // Copied before unsetenv, after which the pointer from getenv may no longer be valid. The
    // optional tells an unset DISPLAY from an empty one.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    unsetenv("DISPLAY");
    // With only DISPLAY gone, SDL could still open its window on a Wayland session.
    unsetenv("WAYLAND_DISPLAY");
    host::HostOptions options;
    options.display = host::DisplayMode::Window;
    testing::internal::CaptureStderr();
    // The function passed as the program fails the test if it is ever called, so a result of 2 has
    // to come from the refusal beforehand.
    EXPECT_EQ(host::RunMachine(options, [] { FAIL() << "the machine started"; }), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--display window"), std::string::npos);
    if (saved) {
        setenv("DISPLAY", saved->c_str(), 1);
    }
}

}  // namespace
