#pragma once
// The mode panel right of the picture: the current mode and the command keys.

void ShowPanel();

// The palette block (and key P) applies in the current state.
bool PaletteBlockShown();
