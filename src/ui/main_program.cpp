#include "ui/main_program.h"

#include "platform/dos.h"

void MainProgram() {
    halt(0);
}
