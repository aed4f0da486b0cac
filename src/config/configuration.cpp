#include "config/configuration.h"

int16_t graphDriver = 0;
int16_t graphMode = 0;
uint8_t monoMonitor = 0;
std::string outputAssignment;
uint8_t comPort = 1;
