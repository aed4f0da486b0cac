#pragma once
// The driver file that initgraph loads for a driver family without a registered image (the IBM
// 8514 always, EGA/VGA after detection): a signature line naming the family and a version line.
// The build writes both files with tools/bgidriver.
#include <string>
#include <string_view>

namespace pc {

inline std::string driverFileContent(std::string_view family) {
    return "SSTV graphics driver " + std::string(family) + "\nversion 1\n";
}

}  // namespace pc
