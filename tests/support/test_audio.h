#pragma once
// Raw PCM of the test picture, as arecord or an SDR program would deliver it.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

constexpr int kTestAudioRate = 11025;

// The first seconds of the test picture sent in the mode (0 to 5, L to X) after 0.3 s of
// silence: signed 16-bit mono at kTestAudioRate.
void WriteTestPicturePcm(const std::filesystem::path& file, int mode, double seconds);

// Samples in -1..1 as a pipe of signed 16-bit little-endian PCM carries them.
std::string Pcm16LittleEndian(const std::vector<float>& samples);

}  // namespace testing_support
