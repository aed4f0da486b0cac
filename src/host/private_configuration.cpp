#include "host/private_configuration.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "config/config_record.h"
#include "config/graph_mode_table.h"
#include "platform/graphics.h"

namespace host {

PrivateConfiguration::PrivateConfiguration() {
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::string pattern =
        ((error ? std::filesystem::path("/tmp") : temporary) / "sstv-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory for the configuration in " +
                                 std::filesystem::path(pattern).parent_path().string() + ": " +
                                 std::strerror(errno));
    }
    directory_ = pattern;
    const auto vga = std::find_if(kGraphModeTable.begin(), kGraphModeTable.end(),
                                  [](const GraphModeEntry& e) { return e.driver == VGA; });
    ConfigRecord record;
    record.graphDriver = vga->driver;
    record.graphMode = vga->mode;
    const ConfigRecordBytes bytes = EncodeConfigRecord(record);
    // Nobody else looks into this directory and it goes at the end: the file is written in place,
    // without waiting for the disk as an output file does.
    const std::filesystem::path file = directory_ / kConfigFileName;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    bool written =
        out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    int why = errno;
    if (out != nullptr && std::fclose(out) != 0 && written) {
        written = false;
        why = errno;
    }
    if (!written) {
        std::filesystem::remove_all(directory_, error);
        throw std::runtime_error("cannot write the private configuration in " +
                                 directory_.parent_path().string() + ": " + std::strerror(why));
    }
}

PrivateConfiguration::~PrivateConfiguration() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

}  // namespace host
