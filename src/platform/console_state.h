#pragma once
// Power-on state of the text console: the whole screen as window, light grey text.
namespace pc {

void resetConsole();

}  // namespace pc
