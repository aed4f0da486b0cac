/*
 * Opens its own connection to the display for each capture, reads the whole window as one image
 * and unpacks it into 24-bit values. A display that does not open, or a window that cannot be
 * read, gives an empty optional.
 */
#include "support/x_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testing_support {

std::optional<WindowPixels> CaptureWindow(const std::string& display, const std::string& window) {
    ::Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr) {
        return std::nullopt;
    }
    // Parsed in base 10, so the id must come as plain decimal digits.
    const ::Window id = std::stoul(window);
    XWindowAttributes attributes{};
    std::optional<WindowPixels> pixels;
    if (XGetWindowAttributes(x, id, &attributes) != 0) {
        if (XImage* image =
                XGetImage(x, id, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
            // The vector starts empty and grows in the order that at() indexes, y * width + x.
            pixels = WindowPixels{attributes.width, attributes.height, {}};
            for (int y = 0; y < attributes.height; ++y) {
                for (int column = 0; column < attributes.width; ++column) {
                    pixels->rgb.push_back(
                        static_cast<uint32_t>(XGetPixel(image, column, y) & 0xFFFFFF));
                }
            }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(x);
    return pixels;
}

}  // namespace testing_support
