#pragma once
// wav:FILE: any sound file that libsndfile reads (WAV, FLAC, Ogg), through the demodulator.
#include <memory>
#include <string>

#include "radio/audio_input.h"
#include "radio/demodulated_source.h"

namespace radio {

// Opens and checks the file: one that cannot be read, holds no audio, is cut short or has a rate
// out of range throws InputError with a one-line reason. Several channels are mixed to one.
std::unique_ptr<AudioInput> OpenSoundFile(const std::string& path);

// The file through the demodulator: read on demand in virtual time, by a reader thread ahead of
// the ticks in real time.
std::unique_ptr<SignalSource> OpenAudioFileSource(const std::string& path, bool realTime);

}  // namespace radio
