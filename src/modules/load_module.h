#pragma once
// The parts of the program that need a large library of their own (SDL for the window and the
// sound card) are a module of their own, loaded only by the runs that use them, so that every
// other run starts without mapping that library and the dozens it pulls in.
#include <stdexcept>
#include <string>

namespace modules {

class ModuleError : public std::runtime_error {
public:
    explicit ModuleError(const std::string& message) : std::runtime_error(message) {}
};

// The address of SYMBOL in the module sstv-NAME.so, loaded at the first call: the one beside the
// executable (the build tree), else the installation's. Throws ModuleError naming the file and
// why it could not be loaded (the file, or a library it needs, is missing).
const void* ModuleSymbol(const std::string& name, const char* symbol);

}  // namespace modules
