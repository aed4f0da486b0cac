#pragma once
// The configuration values: set once by LoadOrAskConfig, read-only afterwards.
#include <cstdint>
#include <string>

extern int16_t graphDriver;
extern int16_t graphMode;
extern uint8_t monoMonitor;           // non-zero: a monochrome multisync monitor
extern std::string outputAssignment;  // up to four of B G R b g r for the weights 8, 4, 2, 1
extern uint8_t comPort;               // 1 COM1, any other value COM2

// Every variable above at its starting value, before LoadOrAskConfig.
void LoadConfigurationData();

// Reads SSTV.CNF, or runs the configuration dialog when it is missing or "/c" asks for it.
void LoadOrAskConfig();
