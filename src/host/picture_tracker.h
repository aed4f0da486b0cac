#pragma once
// What the receiver's drawing did between two looks at it, from where its display row stood:
// a new picture began, a mode was set up, rows were drawn.
#include "ui/receiver_view.h"

namespace host {

struct PictureStep {
    bool started = false;     // the display row went back: a picture start
    bool setUpAgain = false;  // the row was parked above the last: a mode was set up
    int firstNewRow = 0;      // rows drawn since the last look: [firstNewRow, endNewRow)
    int endNewRow = 0;
};

class PictureTracker {
public:
    PictureStep look(const ReceiverView& view);

private:
    int lastDisplayRow_ = 0;
};

}  // namespace host
