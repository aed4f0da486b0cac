#pragma once
// The names of saved pictures, for --save and decode alike: by the wall clock at the picture's
// start in real time, by its start within the input in virtual time (so that names sort in
// order), "_2", "_3" ... when a name is taken, and "_partial" last for a picture not received to
// its last line.
#include <ctime>
#include <filesystem>
#include <string>

namespace host {

// "YYYY-MM-DD_HH-MM-SS_MODE" for a picture that started at `started` (local time).
std::string WallClockPictureName(std::time_t started, char modeKey);

// "STEM_HH-MM-SS.S_MODE" for a picture that started `seconds` into the input; the tenths are cut,
// not rounded, so that a later start never sorts first.
std::string InputTimePictureName(const std::string& stem, double seconds, char modeKey);

// The stem of an --input form: the file's name without its extension, "demo" for the demo and
// "stdin" for a pipe.
std::string InputStem(const std::string& input);

// The n-th choice of file for a picture in directory: NAME.png, then NAME_2.png, NAME_3.png ...
// (NAME[_N]_partial.png for a partial picture); the first that no file holds is taken.
std::filesystem::path PictureFileChoice(const std::filesystem::path& directory,
                                        const std::string& name, bool partial, int n);

}  // namespace host
