/*
 * Turns float audio into 16-bit PCM, either a synthesized test picture written to a file or given
 * samples packed into a string.
 */
#include "support/test_audio.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "radio/test_picture.h"
#include "radio/transmission_audio.h"

namespace testing_support {

void WriteTestPicturePcm(const std::filesystem::path& file, int mode, double seconds) {
    radio::TransmissionAudio audio(radio::TestPictureTransmission(mode), kTestAudioRate, 0.3,
                                   std::nullopt);
    std::vector<float> samples(static_cast<std::size_t>(seconds * kTestAudioRate));
    // Cut to what was actually delivered, so a transmission shorter than the requested time makes
    // a shorter file.
    samples.resize(audio.read(samples.data(), samples.size()));
    std::ofstream out(file, std::ios::binary);
    for (const float s : samples) {
        // The cast truncates toward zero: 0.5 gives 16000.
        const auto v = static_cast<int16_t>(s * 32000);
        out.write(reinterpret_cast<const char*>(&v), sizeof v);
    }
}

std::string Pcm16LittleEndian(const std::vector<float>& samples) {
    std::string bytes;
    for (const float v : samples) {
        // Rounded here: 0.5 gives 16384, stored as 00 40. Samples must lie within -1 to 1 to fit.
        const auto s = static_cast<int16_t>(std::lround(v * 32767.0f));
        bytes.push_back(static_cast<char>(s & 0xFF));
        bytes.push_back(static_cast<char>((s >> 8) & 0xFF));
    }
    return bytes;
}

}  // namespace testing_support
