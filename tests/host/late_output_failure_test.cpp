// Outputs that pass the check before the run but cannot be written at its end: the run says why
// and exits 1, and no truncated file is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/run_stopped.h"
#include "support/file_size_limit.h"
#include "support/receiver_run.h"

namespace {

namespace fs = std::filesystem;

std::string WhitePicture() {
    std::string script;
    for (int line = 0; line < 128; ++line) {
        script += "3 1 0 0\n7 0 0 0\n129 0 0 15\n";
    }
    return script;
}

struct LateCase {
    bool save;
    const char* says;
};

class LateOutputFailure : public testing::TestWithParam<LateCase> {};

TEST_P(LateOutputFailure, ExitsOneWithTheReason) {
    testing_support::ReceiverRun run(testing_support::Configuration{});
    const fs::path saved = run.directory() / "saved";
    fs::create_directories(saved);
    const std::string input = run.LineInput(WhitePicture());
    testing::internal::CaptureStderr();
    int code = 0;
    {
        const testing_support::FileSizeLimit full(300);  // far less than any picture
        code = run.Run(input, "{Enter} r @end q", GetParam().save ? saved.string() : "");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, host::kOutputLostExitCode) << err;
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
    EXPECT_NE(err.find("(File too large)"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(run.directory() / "snapshot.png"));
    EXPECT_TRUE(fs::is_empty(saved));
}

INSTANTIATE_TEST_SUITE_P(Cases, LateOutputFailure,
                         testing::Values(LateCase{false, "cannot write the snapshot"},
                                         LateCase{true, "cannot save the received picture"}));

}  // namespace
