// SSTV.CNF: read at start unless "/c" asks for the dialog, written after the dialog. File errors
// are never reported; a file that cannot be opened or holds no whole record counts as missing.
#include <cstring>

#include "config/config_dialog.h"
#include "config/config_record.h"
#include "config/configuration.h"
#include "platform/dos.h"

namespace {

bool dialogRequested() {
    const char* first = paramStr(1);
    return std::strcmp(first, "/c") == 0 || std::strcmp(first, "/C") == 0;
}

// True when the file held a whole record, which then stands in bytes.
bool readConfigFile(ConfigRecordBytes& bytes) {
    DosFile file;
    if (fileReset(file, kConfigFileName, kConfigRecordSize) != kDosOk) {
        return false;
    }
    const bool read = fileRead(file, bytes.data()) == kDosOk;
    fileClose(file);
    return read;
}

void writeConfigFile(const ConfigRecordBytes& bytes) {
    DosFile file;
    if (fileRewrite(file, kConfigFileName, kConfigRecordSize) == kDosOk) {
        fileWrite(file, bytes.data());
        fileClose(file);
    }
}

void setConfiguration(const ConfigRecord& record) {
    graphDriver = record.graphDriver;
    graphMode = record.graphMode;
    monoMonitor = record.monoMonitor;
    outputAssignment = record.outputAssignment;
    comPort = record.comPort;
}

ConfigRecord currentConfiguration() {
    return {graphDriver, graphMode, monoMonitor, outputAssignment, comPort};
}

}  // namespace

void LoadOrAskConfig() {
    ConfigRecordBytes bytes{};
    if (!dialogRequested() && readConfigFile(bytes)) {
        setConfiguration(DecodeConfigRecord(bytes));
        return;
    }
    RunConfigDialog();
    writeConfigFile(EncodeConfigRecord(currentConfiguration()));
}
