#pragma once
// I/O port access of the virtual PC, and the port numbers the receiver uses.
#include <cstdint>

void outportb(uint16_t port, uint8_t value);
uint8_t inportb(uint16_t port);

constexpr uint16_t kCom1Base = 0x3F8;
constexpr uint16_t kCom2Base = 0x2F8;
constexpr uint16_t kModemControlOffset = 4;  // from the UART base
constexpr uint16_t kModemStatusOffset = 6;
constexpr uint16_t kCom1ModemControl = kCom1Base + kModemControlOffset;  // 0x3FC
constexpr uint16_t kCom2ModemControl = kCom2Base + kModemControlOffset;  // 0x2FC
constexpr uint16_t kModemStatusFromControl = kModemStatusOffset - kModemControlOffset;

constexpr uint8_t kModemControlAllOff = 0x00;
constexpr uint8_t kModemControlRts = 0x02;

constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;

constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint16_t kPitControl = 0x43;
// Channel 0, low then high byte, mode 2 (rate generator), binary counting.
constexpr uint8_t kPitChannel0RateGenerator = 0x34;

constexpr uint16_t kDisketteDigitalOutput = 0x3F2;
constexpr uint8_t kDisketteMotorsOff = 0x0C;
