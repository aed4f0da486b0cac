// The layer check that make test runs: a tree of one file with one include, allowed or not.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(CheckLayers, AnIncludeAgainstTheLayersFailsTheCheck) {
    struct Case {
        std::string folder;
        std::string included;
        bool allowed;
    };
    // The first name is the folder that holds a.cpp, the second the folder it includes from.
    // Direction counts: radio may include files, but files may not include radio.
    const Case cases[] = {
        {"capture", "platform", true},  {"capture", "mode", true},  {"ui", "config", true},
        {"render", "host", false},      {"config", "radio", false}, {"mode", "files", false},
        {"platform", "platform", true}, {"platform", "ui", false},  {"platform", "host", false},
        {"radio", "mode", true},        {"radio", "files", true},   {"radio", "host", false},
        {"files", "files", true},       {"files", "radio", false},  {"host", "radio", true},
        {"host", "ui", true},
    };
    const fs::path root = fs::temp_directory_path() / ("sstv-layers-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        // Each case starts from an empty tree; otherwise the a.cpp of an earlier folder would
        // still be checked and could decide this result.
        fs::remove_all(root);
        fs::create_directories(root / c.folder);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the script reads it.
        std::ofstream(root / c.folder / "a.cpp")
            << "#include <vector>\n#include \"" << c.included << "/b.h\"\n";
        const std::string command = std::string("sh '") + SSTV_SOURCE_DIR +
                                    "/tools/check_layers.sh' '" + root.string() + "' > /dev/null";
        // system gives a wait status, not the exit code, hence WEXITSTATUS below.
        const int status = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(status) == 0, c.allowed) << c.folder << " includes " << c.included;
    }
    fs::remove_all(root);
}

}  // namespace
