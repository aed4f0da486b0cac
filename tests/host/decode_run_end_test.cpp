// A decode's run ends as soon as the receiver has drawn all it can of the input: within the
// line the input ended in (the three lines of a colour row) after the input's end, for a file, a
// pipe and a line script alike, with a picture cut short written as far as it came and its lines
// counted as far as the input went; and, where a file's last picture is whole and nothing starts
// after it, before the file's end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/decode_command_input.h"
#include "host/run_machine.h"
#include "mode/mode_table.h"
#include "radio/round_trip.h"
#include "radio/signal_source.h"
#include "radio/wav_writer.h"
#include "support/receiver_run.h"
#include "support/scratch_directory.h"
#include "support/test_audio.h"
#include "ui/main_program.h"

namespace {

constexpr double kRate = 11025;
constexpr int kPictureRows = 479;
// Ticks the main loop may take after the capture's last line to draw the rows that show it.
constexpr int kRowTicks = 16;

enum class Feed { File, Pipe, LineScript };

struct RunEndCase {
    const char* name;
    Feed feed;
    int mode;
    // Sent lines that the input holds, the last one cut in its middle where it has a half; a
    // whole picture is followed by the recording's short silence.
    double linesSent;
    int linesReceived;  // the lines that hold any of the input
    // The run ends after the input's end, up to this many lines later (the capture runs on
    // through the rest of the line the input ended in); negative: this long before the end.
    double linesRunOn;
};

// The silence after a whole mode L picture, in its lines.
const double kTailLines = -testing_support::kTailSeconds / kModeTable[0].lineTime;

const RunEndCase kCases[] = {
    // The picture is in and the silence after it holds no start: the file need not be read on.
    {"WholeGreyFile", Feed::File, 0, 128, 128, kTailLines + 1},
    {"GreyFileCutInALine", Feed::File, 0, 40.5, 41, 1},
    // The row of the green line it ends in needs the blue line after it.
    {"ColourFileCutInALine", Feed::File, 5, 100.5, 101, 3},
    // A pipe's end is known only once it closes.
    {"WholeGreyPipe", Feed::Pipe, 0, 128, 128, 0},
    {"GreyPipeCutInALine", Feed::Pipe, 0, 40.5, 41, 1},
    {"LineScriptEndingWithALine", Feed::LineScript, 1, 100, 100, 1},
};

std::vector<float> Recording(const RunEndCase& c) {
    const ModeEntry& entry = kModeTable[static_cast<std::size_t>(c.mode)];
    const auto whole = static_cast<int>(std::ceil(c.linesSent));
    std::vector<float> audio = testing_support::Receive(
        testing_support::SmoothTransmission(c.mode, whole), kRate, testing_support::Channel{});
    if (whole > c.linesSent) {
        const double startToneSeconds = 0.03;
        audio.resize(static_cast<std::size_t>(
            (testing_support::kLeadInSeconds + startToneSeconds + c.linesSent * entry.lineTime) *
            kRate));
    }
    return audio;
}

// Lines of levels that differ from line to line.
std::vector<std::vector<uint8_t>> PatternLines(int lines) {
    std::vector<std::vector<uint8_t>> sent(static_cast<std::size_t>(lines),
                                           std::vector<uint8_t>(257));
    for (std::size_t line = 0; line < sent.size(); ++line) {
        for (std::size_t p = 0; p < sent[line].size(); ++p) {
            sent[line][p] = static_cast<uint8_t>(1 + (line * 5 + p / 3) % 15);
        }
    }
    return sent;
}

class DecodeRunEnd : public testing::TestWithParam<RunEndCase> {
protected:
    // Runs decode's receiver on the input, keeping what the run tells.
    int Run(const std::string& input, int mode) {
        host::DecodeJob job;
        job.input = input;
        job.mode = {host::ModeChoice::Kind::Given, mode};
        observer_.picture = [this](host::ReceivedPicture&& p) {
            pictures_.push_back(std::move(p));
        };
        return host::RunMachine(host::DecodeRunOptions(job), &MainProgram, &observer_);
    }

    testing_support::ScratchDirectory directory_;
    host::RunObserver observer_;
    std::vector<host::ReceivedPicture> pictures_;
};

TEST_P(DecodeRunEnd, EndsWithinTheLineTheInputEndedInAndKeepsThePicture) {
    const RunEndCase c = GetParam();
    const ModeEntry& entry = kModeTable[static_cast<std::size_t>(c.mode)];
    int code = -1;
    switch (c.feed) {
        case Feed::File: {
            const std::string wav = (directory_ / "in.wav").string();
            radio::WriteWav16(wav, Recording(c), static_cast<int>(kRate));
            code = Run(wav, c.mode);
            break;
        }
        case Feed::Pipe: {
            const std::string fifo = (directory_ / "pipe").string();
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            const std::string bytes = testing_support::Pcm16LittleEndian(Recording(c));
            std::thread writer([&] {
                const int fd = ::open(fifo.c_str(), O_WRONLY);
                for (std::size_t at = 0; at < bytes.size(); at += 16384) {
                    if (::write(fd, bytes.data() + at,
                                std::min<std::size_t>(16384, bytes.size() - at)) < 0) {
                        break;
                    }
                }
                ::close(fd);
            });
            code = Run("pcm:" + fifo, c.mode);
            writer.join();
            break;
        }
        case Feed::LineScript: {
            const std::filesystem::path script = directory_ / "in.lines";
            std::ofstream(script) << testing_support::PictureLineScript(
                PatternLines(static_cast<int>(c.linesSent)));
            code = Run("lines:" + script.string(), c.mode);
            break;
        }
    }
    ASSERT_EQ(code, 0);

    ASSERT_TRUE(observer_.inputEnd.has_value());
    const double afterEnd = pc::secondsFromMachineTime(observer_.stoppedAt) -
                            pc::secondsFromMachineTime(*observer_.inputEnd);
    const double rowSeconds = pc::secondsFromMachineTime(kRowTicks * radio::kCaptureTickCycles);
    if (c.linesRunOn >= 0) {
        EXPECT_GE(afterEnd, 0) << "Q only once the input is over";
    }
    EXPECT_LE(afterEnd, c.linesRunOn * entry.lineTime + rowSeconds);

    ASSERT_EQ(pictures_.size(), 1u);
    const host::ReceivedPicture& picture = pictures_[0];
    EXPECT_EQ(picture.linesReceived, c.linesReceived);
    EXPECT_EQ(host::ReceivedToItsLastLine(picture), c.linesReceived == entry.sentLines);
    // Every row of the last line that holds any of the input is in the picture.
    int lastDrawnRow = -1;
    for (int y = 0; y < picture.area.height; ++y) {
        const auto row = picture.area.pixels.begin() + y * picture.area.width;
        if (std::any_of(row, row + picture.area.width, [](uint8_t p) { return p != 0; })) {
            lastDrawnRow = y;
        }
    }
    const int linesPerRow = entry.colour != 0 ? 3 : 1;
    const int lastPictureLine = (c.linesReceived - 1) / linesPerRow;
    const double rowsPerLine = static_cast<double>(kPictureRows) / entry.pictureLines;
    EXPECT_GE(lastDrawnRow, static_cast<int>(std::ceil((lastPictureLine + 0.5) * rowsPerLine)) - 1);
}

std::string CaseName(const testing::TestParamInfo<RunEndCase>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(DecodeRunEnds, DecodeRunEnd, testing::ValuesIn(kCases), CaseName);

}  // namespace
