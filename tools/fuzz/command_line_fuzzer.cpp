// libFuzzer target for the command line: NUL-separated arguments are options and parameters or
// one line of refusal, never a crash. Built only with -DSSTV_FUZZ=ON (see cmake/fuzz.cmake).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"sstv"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    words.push_back(word);
    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    try {
        host::ParseOptions(static_cast<int>(argv.size()), argv.data());
    } catch (const host::OptionsError& error) {
        if (std::string(error.what()).find('\n') != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
