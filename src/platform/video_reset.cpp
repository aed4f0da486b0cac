// Power-on of everything on the screen: the adapter, the console and the graphics library.
#include "platform/console_state.h"
#include "platform/graphics_state.h"
#include "platform/video_adapter.h"

namespace pc {

void resetVideo() {
    video().reset();
    resetConsole();
    resetGraphicsLibrary();
}

}  // namespace pc
