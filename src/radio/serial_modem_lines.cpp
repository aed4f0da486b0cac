/*
 * Turns the lines of a serial port into modem-status bits for the machine, and carries the
 * machine's RTS out to the port. OpenTerminalDevice gives an object that owns the descriptor;
 * SerialModemLines takes it over and probes it once on construction, so a device without modem
 * lines is refused at the start. After that the port is asked anew at each status read, and only
 * the last good answer is kept.
 */
#include "radio/serial_modem_lines.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ports.h"
#include "radio/input_error.h"

namespace radio {
namespace {

class TerminalDevice : public ModemLineDevice {
public:
    explicit TerminalDevice(int fd) : fd_(fd) {}
    ~TerminalDevice() override { ::close(fd_); }
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    bool getLines(int& lines) override { return ::ioctl(fd_, TIOCMGET, &lines) == 0; }
    // TIOCMBIS and TIOCMBIC change only the lines named and leave the others as they are, so no
    // read is needed first.
    bool setLines(int lines) override { return ::ioctl(fd_, TIOCMBIS, &lines) == 0; }
    bool clearLines(int lines) override { return ::ioctl(fd_, TIOCMBIC, &lines) == 0; }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<ModemLineDevice> OpenTerminalDevice(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        throw InputError(path + ": cannot open the serial port (" + std::strerror(errno) + ")");
    }
    return std::make_unique<TerminalDevice>(fd);
}

SerialModemLines::SerialModemLines(std::unique_ptr<ModemLineDevice> device, const std::string& name)
    : device_(std::move(device)) {
    int lines = 0;
    if (!device_->getLines(lines)) {
        throw InputError(name + ": has no modem lines to read (not a serial port?)");
    }
}

void SerialModemLines::controlWritten(uint8_t modemControl) {
    if ((modemControl & kModemControlRts) != 0) {
        device_->setLines(TIOCM_RTS);
    } else {
        device_->clearLines(TIOCM_RTS);
    }
}

uint8_t SerialModemLines::status(uint8_t /*modemControl*/, pc::MachineTime /*t*/) {
    // Set before the port is asked, so a failed first read counts as the start too.
    started_ = true;
    int lines = 0;
    if (device_->getLines(lines)) {
        // The byte is built afresh from the four inputs: with CTS and carrier up and the others
        // down it is kModemStatusCts | kModemStatusDcd.
        lastStatus_ = static_cast<uint8_t>(((lines & TIOCM_CTS) != 0 ? kModemStatusCts : 0) |
                                           ((lines & TIOCM_DSR) != 0 ? kModemStatusDsr : 0) |
                                           ((lines & TIOCM_RNG) != 0 ? kModemStatusRi : 0) |
                                           ((lines & TIOCM_CAR) != 0 ? kModemStatusDcd : 0));
    }
    return lastStatus_;
}

}  // namespace radio
