/*
 * Compares each display row with the one from the look before, so one tracker must see the views
 * in order.
 */
#include "host/picture_tracker.h"

namespace host {

PictureStep PictureTracker::look(const ReceiverView& view) {
    const int row = view.displayRow;
    PictureStep step;
    step.started = row < lastDisplayRow_;
    step.setUpAgain = row > view.rows && lastDisplayRow_ <= view.rows;
    if (row > lastDisplayRow_ && !step.setUpAgain) {
        step.firstNewRow = lastDisplayRow_;
        step.endNewRow = row;
    } else if (step.started) {
        // Going back from row 100 to 3 makes [0, 3) new.
        step.endNewRow = row;
    }
    lastDisplayRow_ = row;
    return step;
}

}  // namespace host
