#pragma once
// The text screen as lines of UTF-8, for telling the user outside the machine what it shows.
#include <string>
#include <vector>

namespace host {

// One row of the text screen (0-based), without its trailing blanks.
std::string TextRowUtf8(int row);

// The rows of the text screen that hold more than blanks, top to bottom; none while the screen
// is in graphics mode.
std::vector<std::string> NonBlankTextRows();

}  // namespace host
