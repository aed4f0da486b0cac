#pragma once
// serial:DEVICE: a hardware demodulator on a real serial port. Its lines are read, and RTS set,
// through the port's modem-control ioctls on every access to the virtual UART's registers.
#include <memory>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "radio/demodulator_lines.h"

namespace radio {

// The modem-control ioctls of one port, so that tests can stand in for a real one.
class ModemLineDevice {
public:
    virtual ~ModemLineDevice() = default;
    // The lines as TIOCMGET gives them (TIOCM_ bits); false when the call fails.
    virtual bool getLines(int& lines) = 0;
    // TIOCMBIS and TIOCMBIC with these TIOCM_ bits.
    virtual bool setLines(int lines) = 0;
    virtual bool clearLines(int lines) = 0;
};

// Opens a terminal device without waiting for carrier and without making it the controlling
// terminal. Throws InputError when it cannot be opened.
std::unique_ptr<ModemLineDevice> OpenTerminalDevice(const std::string& path);

class SerialModemLines : public pc::ModemLines, public InputProgress {
public:
    // Throws InputError when the device has no modem lines to read.
    SerialModemLines(std::unique_ptr<ModemLineDevice> device, const std::string& name);

    bool hearsControl() const override { return true; }
    void controlWritten(uint8_t modemControl) override;
    // CTS, DSR, RI and DCD into bits 4 to 7. Should a read fail (a USB adapter pulled out), the
    // last lines read stand.
    uint8_t status(uint8_t modemControl, pc::MachineTime t) override;

    // A live input: it starts at the first read and never ends.
    bool started() const override { return started_; }
    std::optional<pc::MachineTime> endedAt() const override { return std::nullopt; }

private:
    std::unique_ptr<ModemLineDevice> device_;
    uint8_t lastStatus_ = 0;
    bool started_ = false;
};

}  // namespace radio
