// The library's result code and its texts.
#include "platform/graphics_state.h"

// Hands out the library's single result code and clears it to grOk, so a second call in a row
// reports success and a caller must save the code before using it twice. grapherrormsg turns such
// a code into text without touching the stored result.
int graphresult() {
    pc::GraphicsLibrary& library = pc::graphicsLibrary();
    const int result = library.result;
    library.result = grOk;
    return result;
}

const char* grapherrormsg(int errorCode) {
    // One buffer serves all calls: the returned pointer shows the new text, or dangles, after the
    // next call.
    static std::string text;
    const std::string& file = pc::graphicsLibrary().driverFile;
    switch (errorCode) {
        case grNotDetected:
            text = "Graphics hardware not detected";
            break;
        case grFileNotFound:
            text = "Device driver file not found (" + file + ")";
            break;
        case grInvalidDriver:
            text = "Invalid device driver file (" + file + ")";
            break;
        case grNoLoadMem:
            text = "Not enough memory to load driver";
            break;
        case grInvalidMode:
            text = "Invalid graphics mode for selected driver";
            break;
        case grError:
            text = "Graphics error";
            break;
        // Codes without a text of their own, grOk included, show their number: -1 gives "Graphics
        // error (-1)".
        default:
            text = "Graphics error (" + std::to_string(errorCode) + ")";
            break;
    }
    return text.c_str();
}
