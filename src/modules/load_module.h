#pragma once
// The parts of the program that need large libraries of their own (SDL for the window and the
// sound card; ncurses and chafa for the terminal) are modules, loaded only by the runs that use
// them, so that every other run starts without mapping those libraries and those they pull in.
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

// The struct that the module offers under SYMBOL.
template <typename Entry>
const Entry& ModuleEntry(const std::string& name, const char* symbol) {
    return *static_cast<const Entry*>(ModuleSymbol(name, symbol));
}

}  // namespace modules
