// The host's entry: parse the command line and run the receiver on the virtual PC.
#include <cstdio>

#include "host/options.h"
#include "host/run_machine.h"
#include "ui/main_program.h"

int main(int argc, char** argv) {
    host::HostOptions options;
    try {
        options = host::ParseOptions(argc, argv);
    } catch (const host::OptionsError& error) {
        std::fprintf(stderr, "sstv: %s\n", error.what());
        return host::kUsageExitCode;
    }
    if (options.help) {
        std::fputs(host::UsageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("sstv 2.2");
        return 0;
    }
    return host::RunMachine(options, &MainProgram);
}
