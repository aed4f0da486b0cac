#pragma once
// Start-up: the banner, the graphics drivers and mode, the line store, the first mode setup.

// Writes the text and a line end and ends the program with exit code 0.
[[noreturn]] void Fatal(const char* text);

void StartUp();
