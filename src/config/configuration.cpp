#include "config/configuration.h"

// Their starting values are set by LoadConfigurationData.
int16_t graphDriver;
int16_t graphMode;
uint8_t monoMonitor;
std::string outputAssignment;
uint8_t comPort;

void LoadConfigurationData() {
    graphDriver = 0;
    graphMode = 0;
    monoMonitor = 0;
    outputAssignment.clear();
    comPort = 1;
}
