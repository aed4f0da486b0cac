#pragma once
// The program's load step: as DOS loads a program's data afresh from its file, every variable of
// the receiver gets its starting value, whatever an earlier run in this process left in it.

// Called before the program's first statement, after the machine is powered on.
void LoadDataSegment();
