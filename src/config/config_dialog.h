#pragma once
// The configuration dialog on the text console.

// Asks for the graphics mode, the serial port and (on EGA, VGA and IBM 8514) the monitor kind,
// runs the output-assignment editor for EGA with a monochrome monitor, and sets the five
// configuration values.
void RunConfigDialog();
