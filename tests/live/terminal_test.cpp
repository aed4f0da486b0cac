// The terminal display in a real terminal: tmux (a server of each test's own on a socket in the
// test's directory, so that tests can run side by side and leave nothing behind) runs the receiver
// in a shell; the tests read the screen with capture-pane and type with send-keys. The dialog, the
// banner, a received picture in colour, the start-up error left in view, and every way out giving
// the terminal back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/video_adapter.h"
#include "support/receiver_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPatience = 60s;
const std::regex kAttributes("\x1b\\[[0-9;]*m");
const std::regex kColour("\x1b\\[[34]8;2;");
// Cells drawn in a clear colour (not grey) once the colour bars of the test picture are in.
constexpr int kColouredCells = 40;

bool TmuxInstalled() {
    return std::system("command -v tmux > /dev/null 2>&1") == 0;
}

std::string ReadFile(const fs::path& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

class Terminal : public testing::Test {
protected:
    void SetUp() override {
        if (!TmuxInstalled()) {
            GTEST_SKIP() << "tmux is needed for the terminal tests (tools/setup.sh installs it)";
        }
        directory_ = fs::temp_directory_path() / ("sstv-terminal-" + std::to_string(getpid()) +
                                                  "-" + std::to_string(++serial_));
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        // The server's socket lives in the test's directory and goes with it.
        socket_ = (directory_ / "tmux.sock").string();
    }
    void TearDown() override {
        if (!socket_.empty()) {
            Tmux("kill-server");
        }
        fs::remove_all(directory_);
    }

    std::string Tmux(const std::string& arguments) const {
        const std::string command = "tmux -S '" + socket_ + "' " + arguments + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        if (pipe != nullptr) {
            char buffer[4096];
            std::size_t n = 0;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
                out.append(buffer, n);
            }
            pclose(pipe);
        }
        return out;
    }

    void Configure(int16_t driver, int16_t mode) {
        testing_support::Configuration config;
        config.driver = driver;
        config.mode = mode;
        testing_support::WriteConfigFile(directory_, config);
    }

    // A shell in a 100 x 30 terminal that notes the terminal's modes, writes a line, runs the
    // receiver with the arguments (its exit code into a file, and standard error too unless
    // told), notes the modes again and writes another line. No desktop is in reach.
    void Start(const std::string& arguments, const std::string& environment = "",
               bool errorsToFile = true) {
        std::ofstream(directory_ / "run.sh")
            << "unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER\n"
            << "export LANG=C.UTF-8 TERM=tmux-256color " << environment << "\n"
            << "cd '" << directory_.string()
            << "'\n"
            // Ctrl-C and Ctrl-\ reach the whole process group; the shell goes on after the
            // receiver.
            << "trap true INT QUIT\n"
            << "stty -g > modes-before\n"
            << "echo before the run\n"
            << "sh -c 'echo $$ > pid; exec \"$0\" \"$@\"' '" << SSTV_BINARY << "' " << arguments
            << (errorsToFile ? " 2> err.txt" : "") << "\n"
            << "echo $? > exit-code\n"
            << "stty -g > modes-after\n"
            << "echo after the run\n"
            << "sleep 600\n";
        Tmux("-f /dev/null new-session -d -x 100 -y 30 \"sh '" + (directory_ / "run.sh").string() +
             "'\"");
    }

    std::string Screen(bool colours = false) const {
        return Tmux(std::string("capture-pane -p") + (colours ? " -e" : ""));
    }

    // Waits until the screen shows the text; false if it never does.
    bool WaitForText(const std::string& text) const {
        const Clock::time_point deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            if (Screen().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    void Type(const std::string& keys) const { Tmux("send-keys " + keys); }

    // Waits for the receiver to end; its exit code, or -1.
    int ExitCode() const {
        const Clock::time_point deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline) {
            const std::string code = ReadFile(directory_ / "exit-code");
            if (!code.empty() && code.back() == '\n' && WaitForText("after the run")) {
                return std::atoi(code.c_str());
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    // The terminal as the shell had it before the run: its modes, and its screen with the line
    // before and the line after and nothing of the receiver between them.
    void ExpectTerminalGivenBack() const {
        EXPECT_EQ(ReadFile(directory_ / "modes-after"), ReadFile(directory_ / "modes-before"));
        const std::string screen = Screen();
        EXPECT_NE(screen.find("before the run\nafter the run\n"), std::string::npos) << screen;
        EXPECT_EQ(screen.find("█"), std::string::npos) << screen;
    }

    // Counts the cells that show a 24-bit colour that is clearly not grey, in their symbol's
    // foreground or in their background: a picture row comes either way, as its pixels choose.
    static int ColouredCells(const std::string& screen) {
        const auto clear = [](const std::optional<pc::Rgb>& c) {
            return c &&
                   std::max({c->red, c->green, c->blue}) - std::min({c->red, c->green, c->blue}) >
                       100;
        };
        std::optional<pc::Rgb> foreground;
        std::optional<pc::Rgb> background;
        int count = 0;
        for (std::size_t i = 0; i < screen.size(); ++i) {
            const auto byte = static_cast<unsigned char>(screen[i]);
            if (byte == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
                const std::size_t end = screen.find('m', i);
                if (end == std::string::npos) {
                    break;
                }
                ApplyAttributes(screen.substr(i + 2, end - i - 2), foreground, background);
                i = end;
            } else if (byte != '\n' && (byte & 0xC0) != 0x80) {  // a character's first byte
                count += (byte != ' ' && clear(foreground)) || clear(background) ? 1 : 0;
            }
        }
        return count;
    }

    // The colours that a select-graphic-rendition sequence's parameters leave set.
    static void ApplyAttributes(const std::string& parameters, std::optional<pc::Rgb>& foreground,
                                std::optional<pc::Rgb>& background) {
        std::vector<int> values;
        std::istringstream in(parameters);
        for (std::string value; std::getline(in, value, ';');) {
            values.push_back(value.empty() ? 0 : std::atoi(value.c_str()));
        }
        if (values.empty()) {
            values.push_back(0);
        }
        for (std::size_t k = 0; k < values.size(); ++k) {
            const int v = values[k];
            if ((v == 38 || v == 48) && k + 4 < values.size() && values[k + 1] == 2) {
                const pc::Rgb rgb{static_cast<uint8_t>(values[k + 2]),
                                  static_cast<uint8_t>(values[k + 3]),
                                  static_cast<uint8_t>(values[k + 4])};
                (v == 38 ? foreground : background) = rgb;
                k += 4;
            } else if (v == 0) {
                foreground.reset();
                background.reset();
            } else if ((v >= 30 && v <= 39) || (v >= 90 && v <= 97)) {
                foreground.reset();
            } else if ((v >= 40 && v <= 49) || (v >= 100 && v <= 107)) {
                background.reset();
            }
        }
    }

    struct Layout {
        int firstColumn = -1;  // of every picture row; -1 when they differ
        int rows = 0;          // with colour, from the top
        bool operator==(const Layout&) const = default;
    };
    friend void PrintTo(const Layout& layout, std::ostream* out) {
        *out << "from column " << layout.firstColumn << ", " << layout.rows << " rows";
    }

    // Where the rows drawn in 24-bit colour begin, and how many there are from the top; the
    // last row, kept for the status, must have none.
    static Layout PictureLayout(const std::string& screen, int terminalRows) {
        std::istringstream rows(screen);
        std::string row;
        Layout layout;
        for (int y = 0; y < terminalRows && std::getline(rows, row); ++y) {
            std::smatch colour;
            if (!std::regex_search(row, colour, kColour)) {
                break;
            }
            if (y == terminalRows - 1) {
                return {};
            }
            const std::string before = std::regex_replace(
                row.substr(0, static_cast<std::size_t>(colour.position(0))), kAttributes, "");
            const int column = before.find_first_not_of(' ') == std::string::npos
                                   ? static_cast<int>(before.size())
                                   : -1;
            layout.firstColumn = y == 0 || layout.firstColumn == column ? column : -1;
            ++layout.rows;
        }
        return layout;
    }

    // The screen (with its colours) once the picture has come in colour. That capture and not a
    // later one: the terminal may be caught in the middle of drawing the next frame.
    std::string ReceivePicture() {
        Configure(9, 2);
        Start("--display terminal --time virtual --input demo:C --keys '{Enter} c'",
              "COLORTERM=truecolor");
        const Clock::time_point deadline = Clock::now() + kPatience;
        std::string screen = Screen(true);
        while (Clock::now() < deadline && ColouredCells(screen) < kColouredCells) {
            std::this_thread::sleep_for(100ms);
            screen = Screen(true);
        }
        return screen;
    }

    std::string socket_;
    fs::path directory_;
    static inline int serial_ = 0;
};

TEST_F(Terminal, TheDialogAnsweredKeyByKeyWritesTheConfigurationAndTheBannerFollows) {
    // No --display: without a desktop, the terminal is the default.
    Start("--time real");
    ASSERT_TRUE(WaitForText("Wählen Sie bitte einen Modus")) << Screen();
    EXPECT_NE(Screen().find("  7:  VGA      640x480"), std::string::npos) << Screen();
    Type("7 Enter");
    ASSERT_TRUE(WaitForText("COM1: oder COM2:")) << Screen();
    Type("2 Enter");
    ASSERT_TRUE(WaitForText("monochromen")) << Screen();
    Type("n Enter");
    ASSERT_TRUE(WaitForText("Bitte ENTER drücken ->")) << Screen();
    const std::string screen = Screen();
    EXPECT_NE(screen.find("                ████    ████   █████   █     █      ███      ███"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("       SSTV-Programm f. IBM's und Kompatible"), std::string::npos)
        << screen;
    const std::string expected("\x09\x00\x02\x00\x00\x00\x00\x00\x00\x00\x02", 11);
    EXPECT_EQ(ReadFile(directory_ / "SSTV.CNF"), expected);
}

TEST_F(Terminal, ADumbTerminalIsNoDisplaySoAWaitForKeysEndsAtOnce) {
    Start("--time real", "TERM=dumb");
    EXPECT_EQ(ExitCode(), 3);
    EXPECT_NE(ReadFile(directory_ / "err.txt").find("has no SSTV.CNF"), std::string::npos)
        << ReadFile(directory_ / "err.txt");
}

TEST_F(Terminal, AReceivedPictureShowsInColourAndQGivesTheTerminalBack) {
    const std::string screen = ReceivePicture();
    EXPECT_GE(ColouredCells(screen), kColouredCells) << screen;
    // At 4:3 in the middle: 77 of the 100 columns from column 11, the last row free.
    EXPECT_EQ(PictureLayout(screen, 30), (Layout{11, 29})) << screen;
    Type("q");
    EXPECT_EQ(ExitCode(), 0) << ReadFile(directory_ / "err.txt");
    ExpectTerminalGivenBack();
}

TEST_F(Terminal, APictureFollowsTheTerminalsNewSize) {
    const std::string shown = ReceivePicture();
    ASSERT_GE(ColouredCells(shown), kColouredCells) << shown;
    Tmux("resize-window -x 80 -y 24");
    const Layout expected{9, 23};  // 61 of the 80 columns
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && !(PictureLayout(Screen(true), 24) == expected)) {
        std::this_thread::sleep_for(50ms);
    }
    const std::string screen = Screen(true);
    EXPECT_EQ(PictureLayout(screen, 24), expected) << screen;
}

TEST_F(Terminal, APictureComesBackAfterAStop) {
    const std::string shown = ReceivePicture();
    ASSERT_GE(ColouredCells(shown), kColouredCells) << shown;
    const std::string pid = ReadFile(directory_ / "pid");
    ASSERT_EQ(std::system(("kill -TSTP " + pid).c_str()), 0);
    std::this_thread::sleep_for(200ms);
    // Meanwhile something else clears the screen, as a shell in the foreground would draw on it.
    const std::string tty = Tmux("display-message -p '#{pane_tty}'");
    ASSERT_EQ(std::system(("printf '\\033[H\\033[2J' > " + tty).c_str()), 0);
    ASSERT_EQ(PictureLayout(Screen(true), 30).rows, 0) << Screen(true);
    ASSERT_EQ(std::system(("kill -CONT " + pid).c_str()), 0);
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && !(PictureLayout(Screen(true), 30) == Layout{11, 29})) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(PictureLayout(Screen(true), 30), (Layout{11, 29})) << Screen();
}

TEST_F(Terminal, LogLinesWaitUntilTheTerminalIsGivenBack) {
    Configure(9, 2);
    Start("--display terminal --time real --input demo --keys {Enter}", "COLORTERM=truecolor",
          false);
    const Clock::time_point deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline && PictureLayout(Screen(true), 30).rows < 3) {
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_GE(PictureLayout(Screen(true), 30).rows, 3) << Screen();
    EXPECT_EQ(Screen().find("mode L"), std::string::npos) << "not over the picture\n" << Screen();
    Type("q");
    EXPECT_EQ(ExitCode(), 0);
    const std::string screen = Screen();
    const std::size_t logged = screen.find(" mode L\n");
    ASSERT_NE(logged, std::string::npos) << screen;
    EXPECT_LT(screen.find("before the run\n"), logged) << screen;
    EXPECT_LT(logged, screen.find("after the run\n")) << screen;
    EXPECT_EQ(ReadFile(directory_ / "modes-after"), ReadFile(directory_ / "modes-before"));
}

struct WayOut {
    const char* what;
    const char* keys;    // typed, or
    const char* signal;  // sent to the receiver
    int exitCode;        // -1: any but 0
};

void PrintTo(const WayOut& way, std::ostream* out) {
    *out << way.what;
}

class WaysOut : public Terminal, public testing::WithParamInterface<WayOut> {};

TEST_P(WaysOut, GiveTheTerminalBackAsItWas) {
    const WayOut& way = GetParam();
    const std::string received = ReceivePicture();
    ASSERT_GE(ColouredCells(received), kColouredCells) << received;
    if (*way.keys != '\0') {
        Type(way.keys);
    } else {
        const std::string pid = ReadFile(directory_ / "pid");
        ASSERT_EQ(std::system(("kill -" + std::string(way.signal) + " " + pid).c_str()), 0);
    }
    const int code = ExitCode();
    if (way.exitCode >= 0) {
        EXPECT_EQ(code, way.exitCode) << way.what;
    } else {
        EXPECT_GT(code, 0) << way.what;
    }
    ExpectTerminalGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, WaysOut,
    testing::Values(WayOut{"Ctrl-C", "C-c", "", 130}, WayOut{"Ctrl-C twice", "C-c C-c", "", 130},
                    WayOut{"SIGTERM", "", "TERM", 143}, WayOut{"Ctrl-backslash", "'C-\\'", "", -1},
                    WayOut{"a hang-up", "", "HUP", -1}, WayOut{"a crash", "", "SEGV", -1}));

TEST_F(Terminal, AStartUpErrorStaysInViewAfterTheTerminalIsGivenBack) {
    Configure(6, 1);  // IBM 8514, without its driver file in the directory
    Start("--display terminal --time real");
    ASSERT_TRUE(WaitForText("Bitte ENTER drücken ->")) << Screen();
    Type("Enter");
    EXPECT_EQ(ExitCode(), 0);
    const std::string screen = Screen();
    const std::size_t error = screen.find("Device driver file not found (IBM8514.BGI)\n");
    EXPECT_NE(error, std::string::npos) << screen;
    EXPECT_NE(screen.find("Bitte beheben Sie den Fehler und starten das Programm neu.\n", error),
              std::string::npos)
        << screen;
    EXPECT_EQ(ReadFile(directory_ / "modes-after"), ReadFile(directory_ / "modes-before"));
    EXPECT_EQ(ReadFile(directory_ / "err.txt"), "") << "shown in the terminal, not repeated";
}

}  // namespace
