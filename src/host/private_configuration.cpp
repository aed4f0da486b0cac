#include "host/private_configuration.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "config/config_record.h"
#include "config/graph_mode_table.h"
#include "platform/graphics.h"

namespace host {

PrivateConfiguration::PrivateConfiguration() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sstv-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory for the configuration");
    }
    directory_ = pattern;
    const auto vga = std::find_if(kGraphModeTable.begin(), kGraphModeTable.end(),
                                  [](const GraphModeEntry& e) { return e.driver == VGA; });
    ConfigRecord record;
    record.graphDriver = vga->driver;
    record.graphMode = vga->mode;
    const ConfigRecordBytes bytes = EncodeConfigRecord(record);
    std::ofstream(directory_ / kConfigFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

PrivateConfiguration::~PrivateConfiguration() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

}  // namespace host
