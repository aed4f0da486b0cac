#include "host/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

host::HostOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "sstv");
    return host::ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(HostOptions, ProgramParametersAreEverythingThatIsNoOption) {
    const auto o = Parse({"--time", "virtual", "/c", "--display=none", "second"});
    EXPECT_EQ(o.time, host::TimeMode::Virtual);
    EXPECT_EQ(o.display, host::DisplayMode::None);
    EXPECT_EQ(o.programParameters, (std::vector<std::string>{"/c", "second"}));
    EXPECT_EQ(o.input, "demo");
    EXPECT_EQ(o.heapKb, 400u);
}

TEST(HostOptions, ValuesAreTaken) {
    const auto o =
        Parse({"--input", "lines:x.txt", "--keys", "{Enter} q", "--heap-kb", "64", "--dir", "."});
    EXPECT_EQ(o.input, "lines:x.txt");
    EXPECT_EQ(o.keys, "{Enter} q");
    EXPECT_EQ(o.heapKb, 64u);
    EXPECT_EQ(o.directory, ".");
}

TEST(HostOptions, BadOptionsAndValuesAreRefused) {
    const std::vector<std::vector<const char*>> bad = {
        {"--frobnicate"},
        {"--time", "slow"},
        {"--display", "tv"},
        {"--heap-kb", "0"},
        {"--heap-kb", "577"},
        {"--heap-kb", "12k"},
        {"--dir", "/nonexistent-dir-for-test"},
        {"--input"},
        {"--snapshot", "/nonexistent-dir/x.png"},
        {"--rate", "100"},
    };
    for (const auto& args : bad) {
        EXPECT_THROW(Parse(args), host::OptionsError) << args[0];
    }
}

}  // namespace
