#pragma once
// --save DIR: every received picture as a PNG, as the screen showed it, scaled to 4:3 and named
// by date, time and mode. A picture is saved when the next one starts, when the mode changes,
// and at the end of the run.
#include <filesystem>
#include <vector>

#include "platform/video_adapter.h"

namespace host {

class PictureSaver {
public:
    explicit PictureSaver(std::filesystem::path directory);

    // At every wait of the program: keeps the rows drawn since the last call and saves the
    // picture when a new one has started or the mode was set up again.
    void observe();
    // The end of the run.
    void finish();

    const std::vector<std::filesystem::path>& saved() const { return saved_; }

private:
    void keepRows(int first, int end);
    void save();

    std::filesystem::path directory_;
    pc::ScreenImage picture_;  // the picture area as drawn so far
    int lastDisplayRow_ = 0;
    bool drawn_ = false;
    int mode_ = 0;
    int screenWidth_ = 0;  // of the graphics screen the picture is on
    int screenHeight_ = 0;
    uint64_t lastChanges_ = 0;
    std::vector<std::filesystem::path> saved_;
    bool warned_ = false;
};

// The picture area scaled to a 4:3 display of the whole screen (nearest neighbour).
pc::ScreenImage ScaledToFourByThree(const pc::ScreenImage& picture, int screenWidth,
                                    int screenHeight);

}  // namespace host
