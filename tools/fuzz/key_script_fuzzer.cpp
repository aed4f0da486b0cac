// libFuzzer target for key scripts: any text is a script or one line of refusal, and no key is
// NUL unless named so. Built only with -DSSTV_FUZZ=ON (see cmake/fuzz.cmake).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string script(reinterpret_cast<const char*>(data), size);
    if (script.find('\0') != std::string::npos) {
        return 0;  // a command-line argument holds no NUL
    }
    try {
        for (const host::KeyGroup& group : host::ParseKeyScript(script)) {
            if (!(group.seconds >= 0 && group.seconds <= host::kMaxScriptSeconds)) {
                std::abort();
            }
            // The gate's machine time must be computable.
            (void)pc::machineTimeFromSeconds(group.seconds);
            for (const host::ScriptedKey& key : group.keys) {
                if (key.kind == host::ScriptedKey::Kind::Plain && key.code == 0) {
                    std::abort();
                }
            }
        }
    } catch (const host::KeyScriptError& error) {
        if (std::string(error.what()).find('\n') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
