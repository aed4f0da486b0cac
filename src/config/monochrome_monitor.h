#pragma once
// The monochrome multisync monitor on an EGA card, as the configuration describes it: the output
// assignment names the line that carries each brightness weight.
#include <optional>

#include "platform/video_adapter.h"

// The weight of each of the card's six outputs, while the configuration names an EGA screen with
// a monochrome monitor; nothing for any other screen.
std::optional<pc::OutputWeights> MonochromeMonitorWeights();
