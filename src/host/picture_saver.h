#pragma once
// --save DIR: every received picture as a PNG, as the screen showed it, scaled to 4:3 and named
// by its start and mode (picture_names.h). A picture is saved when the next one starts, when the
// mode changes, and at the end of the run; one saved before its last line carries "_partial".
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/picture_collector.h"
#include "platform/video_adapter.h"

namespace host {

struct PictureNaming {
    // Empty: pictures are named by the wall clock at their start. Otherwise by their start within
    // the input, with this stem.
    std::string inputStem;
    // Seconds into the input at a machine time, for names by the start within the input.
    std::function<double(pc::MachineTime)> secondsIntoInput;
};

class PictureSaver {
public:
    explicit PictureSaver(std::filesystem::path directory, PictureNaming naming = {});

    // At every wait of the program: keeps the rows drawn since the last call and saves the
    // picture when a new one has started or the mode was set up again.
    void observe() { collector_.observe(); }
    // The end of the run.
    void finish() { collector_.finish(); }

    const std::vector<std::filesystem::path>& saved() const { return saved_; }
    // Pictures that could not be written (each said once on standard error, the first with why).
    int failed() const { return failed_; }

private:
    void save(const ReceivedPicture& picture);

    std::filesystem::path directory_;
    PictureNaming naming_;
    PictureCollector collector_;
    std::vector<std::filesystem::path> saved_;
    int failed_ = 0;
};

// The picture area scaled to a 4:3 display of the whole screen (nearest neighbour).
pc::ScreenImage ScaledToFourByThree(const pc::ScreenImage& picture, int screenWidth,
                                    int screenHeight);

}  // namespace host
