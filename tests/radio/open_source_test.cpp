/*
 * Hands spec strings such as demo:C or wav:PATH to OpenSource and checks what comes back. A good
 * spec gives an OpenedInput whose source is then played, asked for its end or checked for its
 * type; a bad one must throw InputError. The options count along with the spec: the demo has an
 * end in virtual time and none in real time.
 */
#include "radio/open_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "radio/capture_mimic.h"
#include "radio/ideal_source.h"
#include "radio/input_error.h"
#include "radio/round_trip.h"
#include "radio/wav_writer.h"

namespace radio {
namespace {

namespace fs = std::filesystem;

const SourceOptions kVirtual{};
const SourceOptions kReal{.realTime = true};

// The demo through encoder and demodulator: in virtual time one picture, started on the first
// tick after its start tone ends, half a second in and the demodulator's delay later.
TEST(OpenSource, DemoIsOnePictureInVirtualTimeAndRepeatsInRealTime) {
    // Without a letter the demo is in mode 0, and a small k is taken as mode K.
    for (const auto& [spec, mode] :
         {std::pair{"demo", 0}, std::pair{"demo:C", 3}, std::pair{"demo:k", 4}}) {
        OpenedInput in = OpenSource(spec, kVirtual);
        ASSERT_TRUE(in.source);
        EXPECT_FALSE(in.serial);
        EXPECT_FALSE(in.source->isLive());
        const pc::MachineTime end = *in.source->endTime();
        // The capture runs for the whole ticks that fit before the source's end, which must be
        // enough for the last sent line to be counted.
        const testing_support::CaptureResult r =
            testing_support::Capture(*in.source, mode, end / kCaptureTickCycles);
        EXPECT_EQ(r.starts, 1) << spec;
        // Dividing by 2277 turns ticks into seconds, so the 0.01 s allowed is about 23 ticks.
        EXPECT_NEAR(static_cast<double>(r.lastStartTick) / 2277.0,
                    0.53 + testing_support::DemodulatorDelaySeconds(kDefaultAudioRate), 0.01)
            << spec;
        EXPECT_EQ(r.finalLine, kModeTable[static_cast<size_t>(mode)].sentLines) << spec;
    }
    EXPECT_FALSE(OpenSource("demo", kReal).source->endTime().has_value());
}

TEST(OpenSource, IdealDemoOnRequest) {
    SourceOptions options;
    options.idealDemo = true;
    OpenedInput in = OpenSource("demo:X", options);
    // The cast gives null for a source of another type, which tells the ideal demo from the one
    // that goes through encoder and demodulator.
    EXPECT_NE(dynamic_cast<IdealSource*>(in.source.get()), nullptr);
}

TEST(OpenSource, FilesOfEveryKind) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("sstv-open-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const Transmission tx = testing_support::SmoothTransmission(0, 4);
    const std::vector<float> audio = testing_support::Receive(tx, 11025, {});
    WriteWav16((dir / "a.wav").string(), audio, 11025);
    fs::copy_file(dir / "a.wav", dir / "a.raw");  // its header is a few samples of noise
    // The unnamed stream is destroyed at the end of this statement, which writes the text out and
    // closes the file before it is opened below.
    std::ofstream(dir / "a.lines") << "40 1 1 0\n10 0 0 5\n";
    for (const std::string& spec :
         {"wav:" + (dir / "a.wav").string(), "pcm:" + (dir / "a.raw").string(),
          "lines:" + (dir / "a.lines").string()}) {
        OpenedInput in = OpenSource(spec, kVirtual);
        ASSERT_TRUE(in.source) << spec;
        EXPECT_TRUE(in.source->endTime().has_value()) << spec;
    }
    fs::remove_all(dir);
}

TEST(OpenSource, BadFormsGiveOneLine) {
    // The specs go wrong in different ways: a letter that is no mode, a word that merely begins
    // like demo, a path that does not exist, nothing after the colon.
    const std::pair<std::string, SourceOptions> cases[] = {
        {"demo:Z", kVirtual},
        {"demo:", kVirtual},
        {"demonstration", kVirtual},
        {"wav:/no/such/file.wav", kVirtual},
        {"pcm:/no/such/file.raw", kVirtual},
        {"serial:/dev/ttyS0", kVirtual},
        {"serial:/dev/null", kReal},
        {"audio", kReal},
        {"audio:hw:1", kReal},
        {"radio", kVirtual},
        {"", kVirtual},
        {"lines:", kVirtual},
        {"wav:", kVirtual},
        {"pcm:", kVirtual},
        {"serial:", kReal},
    };
    for (const auto& [spec, options] : cases) {
        try {
            OpenSource(spec, options);
            ADD_FAILURE() << "'" << spec << "' was accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace radio
