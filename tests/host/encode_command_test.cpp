/*
 * Runs the encode command in-process on files in a scratch directory and checks the WAV it writes
 * or the one error line it prints. WritePng makes real PNG inputs from the radio test picture; Run
 * passes the arguments on, captures standard error and returns it with the exit code. The failure
 * tests also look at the disk afterwards: no output left over, the input still whole, a directory
 * in the way still there.
 */
#include "host/encode_command.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "radio/test_picture.h"
#include "support/file_size_limit.h"
#include "support/test_directory.h"

namespace host {
namespace {

using radio::DrawTestPicture;
using radio::RgbPicture;

namespace fs = std::filesystem;

class EncodeCommand : public testing::Test {
protected:
    void SetUp() override {
        dir_ = testing_support::TestScratchPath("sstv-encode");
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes the test picture as 8-bit RGB, or as grey with an alpha channel.
    std::string WritePng(const std::string& name, png_uint_32 format, int w, int h) {
        const RgbPicture pic = DrawTestPicture(w, h);
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w);
        image.height = static_cast<png_uint_32>(h);
        image.format = format;
        std::vector<uint8_t> buffer = pic.rgb;
        // Grey with alpha takes two bytes a pixel instead of three, so a 100 x 100 picture shrinks
        // from 30000 to 20000 bytes. The grey is the green channel of the RGB picture, and alpha
        // 255 makes it opaque.
        if (format == PNG_FORMAT_GA) {
            buffer.resize(PNG_IMAGE_SIZE(image));
            for (size_t i = 0; i < static_cast<size_t>(w * h); ++i) {
                buffer[2 * i] = pic.rgb[3 * i + 1];
                buffer[2 * i + 1] = 255;
            }
        }
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
        // return a string. A row stride of 0 tells libpng that the rows are packed without gaps.
        EXPECT_NE(png_image_write_to_file(&image, Path(name).c_str(), 0, buffer.data(), 0, nullptr),
                  0);
        return Path(name);
    }

    // Runs the command; returns its exit code and what it wrote to standard error.
    std::pair<int, std::string> Run(std::vector<std::string> args) {
        // The pointers refer to the strings in args, which is a copy held by this method and
        // outlives the call. No program name goes in front: argv[0] is the first real argument,
        // and an empty list gives a count of 0.
        std::vector<const char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        testing::internal::CaptureStderr();
        const int code = RunEncodeCommand(static_cast<int>(argv.size()), argv.data());
        return {code, testing::internal::GetCapturedStderr()};
    }

    fs::path dir_;
};

TEST_F(EncodeCommand, WritesSixteenBitMonoWavOfTheModesLength) {
    const std::string in = WritePng("in.png", PNG_FORMAT_RGB, 320, 240);
    const std::string grey = WritePng("grey.png", PNG_FORMAT_GA, 100, 100);
    struct Case {
        std::string input;
        std::vector<std::string> options;
        int rate;
        double seconds;
    };
    // Mode letters are taken in either case, options in either order, and a picture need not be
    // 320 x 240.
    const Case cases[] = {
        {in, {"--mode", "L"}, 11025, 8.025},
        {in, {"--mode", "c", "--rate", "8000"}, 8000, 24.025},
        {grey, {"--rate", "48000", "--mode", "M"}, 48000, 16.025},
    };
    for (const Case& c : cases) {
        // The same name serves each round, so the later runs write over an existing WAV.
        const std::string out = Path("out.wav");
        std::vector<std::string> args = {c.input, out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto [code, err] = Run(args);
        ASSERT_EQ(code, 0) << err;
        EXPECT_EQ(err, "");
        SF_INFO info{};
        SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        sf_close(f);
        EXPECT_EQ(info.samplerate, c.rate);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // One sample of tolerance, since a length need not be a whole number of samples: 8.025 s
        // at 11025 Hz is 88475.6.
        EXPECT_NEAR(static_cast<double>(info.frames) / c.rate, c.seconds, 1.0 / c.rate);
    }
}

TEST_F(EncodeCommand, BadInputGivesOneLineAndExitCodeTwo) {
    const std::string in = WritePng("in.png", PNG_FORMAT_RGB, 16, 16);
    {
        // The inner block closes the stream, so the text is on disk before the command reads it.
        std::ofstream junk(Path("junk.png"));
        junk << "this is not a picture";
    }
    const std::string big = WritePng("big.png", PNG_FORMAT_RGB, 200, 200);
    // Half the file still begins with a PNG signature, so this fails differently from junk.png,
    // which is no PNG at all.
    fs::resize_file(big, fs::file_size(big) / 2);
    const std::string out = Path("out.wav");
    // 7999 and 192001 probe the two ends of the rate range; 8000 is taken in the test above. 11k
    // must not pass as 11 with the rest ignored.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {in, out},
        {in, out, "--mode"},
        {in, out, "--mode", "Z"},
        {in, out, "--mode", "L", "--rate", "7999"},
        {in, out, "--mode", "L", "--rate", "192001"},
        {in, out, "--mode", "L", "--rate", "11k"},
        {in, out, "--mode", "L", "--loud"},
        {Path("missing.png"), out, "--mode", "L"},
        {Path("junk.png"), out, "--mode", "L"},
        {big, out, "--mode", "L"},
        {in, Path("no-such-dir/out.wav"), "--mode", "L"},
    };
    for (const auto& args : cases) {
        const auto [code, err] = Run(args);
        EXPECT_EQ(code, 2) << testing::PrintToString(args);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(err.starts_with("sstv encode: ")) << err;
    }
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(EncodeCommand, AnOutputThatIsTheInputIsRefusedAndTheInputKept) {
    const std::string in = WritePng("in.png", PNG_FORMAT_RGB, 16, 16);
    const auto size = fs::file_size(in);
    fs::create_hard_link(in, Path("hard.png"));
    // A relative link target is resolved from the link's own directory, so the bare name is
    // enough.
    fs::create_symlink("in.png", Path("soft.png"));
    // Four names for one file. Comparing the path texts would catch only the first; the others
    // need the files themselves compared.
    for (const std::string& out : {in, Path("hard.png"), Path("soft.png"), Path("./in.png")}) {
        const auto [code, err] = Run({in, out, "--mode", "L"});
        EXPECT_EQ(code, 2) << out;
        EXPECT_NE(err.find("is the input picture itself"), std::string::npos) << err;
        // Opening the output for writing would already have cut the input to nothing, so the size
        // is checked after each refusal.
        EXPECT_EQ(fs::file_size(in), size) << out;
    }
}

TEST_F(EncodeCommand, ADiskThatFillsUpLeavesNoTruncatedWav) {
    const std::string in = WritePng("in.png", PNG_FORMAT_RGB, 16, 16);
    std::pair<int, std::string> result;
    {
        // 64 KiB is too little at any rate the command takes: even at 8000 Hz, 8.025 s of 16-bit
        // samples come to 128400 bytes. The write therefore fails part of the way through.
        const testing_support::FileSizeLimit full(64 * 1024);
        result = Run({in, Path("out.wav"), "--mode", "L"});
    }
    EXPECT_EQ(result.first, 2);
    EXPECT_NE(result.second.find("cannot write"), std::string::npos) << result.second;
    // Counts the directory's entries instead of looking for out.wav, so a partial file under a
    // temporary name would be noticed too.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "only the input is left";
}

TEST_F(EncodeCommand, AnOutputPlaceThatCannotTakeAFileIsRefusedBeforeEncoding) {
    const std::string in = WritePng("in.png", PNG_FORMAT_RGB, 16, 16);
    fs::create_directory(Path("taken.wav"));
    // A directory in the way, a file used as a directory, and a name of 256 characters, one over
    // the usual limit of 255.
    for (const std::string& out :
         {Path("taken.wav"), Path("in.png/out.wav"), Path(std::string(256, 'w'))}) {
        const auto [code, err] = Run({in, out, "--mode", "L"});
        EXPECT_EQ(code, 2) << out;
        EXPECT_NE(err.find(": cannot be written ("), std::string::npos) << err;
    }
    // Refusing the place must not remove or replace the directory found there.
    EXPECT_TRUE(fs::is_directory(Path("taken.wav")));
}

}  // namespace
}  // namespace host
