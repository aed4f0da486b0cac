// The program's parameters, current directory and end.
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/machine_internal.h"

namespace pc {
namespace {

// Keeps the setup's parameters and directories for later queries until the next resetProgram
// replaces them. Pointers from paramStr and references from the directory getters refer to this
// state, so a reset can invalidate the pointers and changes what the references show.
std::vector<std::string> parameters;
std::filesystem::path directory = ".";
std::filesystem::path shared;

}  // namespace

void resetProgram(const MachineSetup& setup) {
    parameters = setup.parameters;
    directory = setup.currentDirectory;
    shared = setup.sharedDirectory;
}

const std::filesystem::path& currentDirectory() {
    return directory;
}

const std::filesystem::path& sharedDirectory() {
    return shared;
}

}  // namespace pc

int paramCount() {
    return static_cast<int>(pc::parameters.size());
}

const char* paramStr(int index) {
    if (index < 1 || index > paramCount()) {
        return "";
    }
    return pc::parameters[static_cast<std::size_t>(index - 1)].c_str();
}

// Throws instead of exiting, so destructors run on the way to the handler; a catch-all in between
// would keep the program running.
void halt(int exitCode) {
    throw pc::ProgramEnd{exitCode};
}
