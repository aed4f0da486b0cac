#pragma once
// wav:FILE: any sound file that libsndfile reads (WAV, FLAC, Ogg), through the demodulator.
#include <memory>
#include <string>

#include "radio/audio_input.h"
#include "radio/demodulated_source.h"

namespace radio {

// Opens and checks the file: one that cannot be read (a pipe or a directory among them), holds no
// audio or has a rate out of range throws InputError with a one-line reason. A file cut short
// gives what it holds. Several channels are mixed to one; NaN becomes 0 and samples beyond twice
// full scale are clamped.
std::unique_ptr<AudioInput> OpenSoundFile(const std::string& path);

// The same for a sound file held in memory; name is what messages call it.
std::unique_ptr<AudioInput> OpenSoundBytes(std::string bytes, const std::string& name);

// The file through the demodulator: read on demand in virtual time, by a reader thread ahead of
// the ticks in real time. A file cut short is warned about once on standard error. keepAudio: for
// recentAudio.
std::unique_ptr<SignalSource> OpenAudioFileSource(const std::string& path, bool realTime,
                                                  bool keepAudio = true);

}  // namespace radio
