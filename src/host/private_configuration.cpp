/*
 * Encodes a configuration record as the content of a single held file; fields other than the
 * graphics driver and mode keep their defaults.
 */
#include "host/private_configuration.h"

#include <algorithm>

#include "config/config_record.h"
#include "config/graph_mode_table.h"
#include "platform/graphics.h"

namespace host {

pc::HeldFiles PrivateConfiguration() {
    // The table must hold a VGA entry; the first one is taken.
    const auto vga = std::find_if(kGraphModeTable.begin(), kGraphModeTable.end(),
                                  [](const GraphModeEntry& e) { return e.driver == VGA; });
    ConfigRecord record;
    record.graphDriver = vga->driver;
    record.graphMode = vga->mode;
    const ConfigRecordBytes bytes = EncodeConfigRecord(record);
    return {{kConfigFileName, std::string(bytes.begin(), bytes.end())}};
}

}  // namespace host
