/*
 * Reads the text screen back cell by cell from the video adapter and turns its code page 437
 * characters into UTF-8 lines, which RunMachine prints as a run's last words.
 */
#include "host/screen_text.h"

#include "platform/cp437.h"
#include "platform/video_adapter.h"

namespace host {

std::string TextRowUtf8(int row) {
    const pc::VideoAdapter& adapter = pc::video();
    int end = pc::kTextColumns;
    // A row of spaces brings end down to 0 and gives an empty string, which NonBlankTextRows
    // drops.
    while (end > 0 && adapter.cell(end - 1, row).character == ' ') {
        --end;
    }
    std::string line;
    for (int column = 0; column < end; ++column) {
        line += cp437::toUtf8(adapter.cell(column, row).character);
    }
    return line;
}

std::vector<std::string> NonBlankTextRows() {
    std::vector<std::string> rows;
    if (pc::video().mode().graphics) {
        return rows;
    }
    for (int row = 0; row < pc::kTextRows; ++row) {
        std::string line = TextRowUtf8(row);
        if (!line.empty()) {
            rows.push_back(std::move(line));
        }
    }
    return rows;
}

}  // namespace host
