#pragma once
// The colours a terminal offers by number: the 16 basic ones, the 6 x 6 x 6 cube and the grey
// ramp of the 256-colour palette.
#include "platform/video_adapter.h"

namespace host {

// The light that colour number index (0 to 255) of a 256-colour terminal shows.
pc::Rgb TerminalColourRgb(int index);

// The number of the terminal colour nearest to rgb, among the first `available` (at most 256).
int NearestTerminalColour(pc::Rgb rgb, int available);

}  // namespace host
