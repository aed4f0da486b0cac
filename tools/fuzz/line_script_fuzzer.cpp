// libFuzzer target for line scripts: any text is a script or one line of refusal, and a script's
// outputs stay in range up to its end. Built only with -DSSTV_FUZZ=ON (see cmake/fuzz.cmake).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "radio/input_error.h"
#include "radio/line_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto source = radio::ParseLineScript(text, "fuzz");
        const pc::MachineTime end = *source->endTime();
        // A few hundred reads spread over the script, and one past its end.
        const pc::MachineTime step = end / 256 + 1;
        for (pc::MachineTime t = 0; t <= end + step; t += step) {
            const radio::DemodulatorOutputs out = source->outputsAt(t);
            if (out.sync > 1 || out.start > 1 || out.level > 15) {
                std::abort();
            }
        }
    } catch (const radio::InputError& error) {
        if (std::string(error.what()).find('\n') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
