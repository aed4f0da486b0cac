#pragma once
// The line script: the demodulator's outputs tick by tick, read from a text file.
#include <memory>
#include <string>

#include "radio/signal_source.h"

namespace radio {

// Parses a line script; a malformed line or an unreadable file throws InputError naming it.
std::unique_ptr<SignalSource> LoadLineScript(const std::string& path);
std::unique_ptr<SignalSource> ParseLineScript(const std::string& text, const std::string& name);

}  // namespace radio
