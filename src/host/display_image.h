#pragma once
// The picture the display shows: the screen as colour numbers and their light, and the 4:3 shape
// it is stretched to.
#include "platform/video_adapter.h"

namespace host {

// The screen as it stands: a graphics screen at its own resolution, or the text screen drawn
// with the 8 x 16 font at 640 x 400, each pixel its attribute colour and the cursor as a line
// under its cell.
pc::ScreenImage ShownScreen();

struct ShownSize {
    int width = 0;
    int height = 0;
    bool operator==(const ShownSize&) const = default;
};

// The size a screen of width x height pixels is shown at: its own width, and the height that
// makes it 4:3, as a monitor shows every mode.
ShownSize ShownSizeOf(int width, int height);

}  // namespace host
