#pragma once
// Audio out to a 16-bit mono WAV file.
#include <string>
#include <vector>

namespace radio {

// Samples in [-1, 1]; throws InputError with a one-line reason when the file cannot be written.
void WriteWav16(const std::string& path, const std::vector<float>& samples, int sampleRate);

}  // namespace radio
