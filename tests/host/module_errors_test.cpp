// A start-up error raised inside a module reaches the user as the program's one line and exit
// code 2: the exception leaves the module's frames, whose clean-ups run, and is caught in the
// program. Run through the program itself, so that it is linked as users get it: the unwinder that
// the program brings and the one the modules are linked with have to agree on every frame.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

using namespace std::chrono_literals;

TEST(ModuleErrors, AnErrorInsideAModuleIsOneLineOfTheProgramAndExitCodeTwo) {
    struct Case {
        const char* module;
        std::vector<std::string> args;
        std::vector<std::string> environment;
        const char* line;  // the beginning of the one line on standard error
    };
    const Case cases[] = {
        // Standard output is a pipe here.
        {"terminal",
         {"--input", "demo", "--display", "terminal"},
         {"TERM=xterm"},
         "sstv: --display terminal: standard input and output are not a terminal\n"},
        {"sdl",
         {"--input", "demo", "--display", "window"},
         {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="},
         "sstv: --display window: no display to open a window on ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        std::vector<std::string> command = {SSTV_BINARY};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const testing_support::Finished run =
            testing_support::RunToEnd(command, c.environment, 20s);
        EXPECT_EQ(run.exitCode, std::optional<int>(2)) << run.err;
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
