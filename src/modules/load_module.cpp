#include "modules/load_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace modules {
namespace {

namespace fs = std::filesystem;

// The first place that holds the file: beside the executable, else where the installation keeps
// its modules (SSTV_MODULES_FROM_BINARY: the build's path of that directory relative to the
// executable's). When neither does, the installation's, so that the error names where it belongs.
fs::path pathOf(const std::string& file) {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        return file;  // found by the dynamic loader's own search, if at all
    }
    const fs::path beside = executable.parent_path() / file;
    if (fs::is_regular_file(beside, error)) {
        return beside;
    }
    return (executable.parent_path() / SSTV_MODULES_FROM_BINARY / file).lexically_normal();
}

// dlerror's reason without the path it begins with when that is the file's own.
std::string reasonOf(const char* error, const std::string& path) {
    const std::string reason = error != nullptr ? error : "unknown error";
    return reason.starts_with(path + ": ") ? reason.substr(path.size() + 2) : reason;
}

void* handleOf(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;  // never unloaded: their threads and exit hooks
    const std::lock_guard<std::mutex> lock(mutex);
    if (const auto found = loaded.find(name); found != loaded.end()) {
        return found->second;
    }
    const std::string path = pathOf("sstv-" + name + ".so").string();
    // Every symbol bound now, so that a module that does not fit the program fails here and not
    // at some later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw ModuleError("cannot load " + path + " (" + reasonOf(dlerror(), path) + ")");
    }
    loaded.emplace(name, handle);
    return handle;
}

}  // namespace

const void* ModuleSymbol(const std::string& name, const char* symbol) {
    void* handle = handleOf(name);
    dlerror();
    const void* address = dlsym(handle, symbol);
    if (address == nullptr) {
        throw ModuleError("sstv-" + name + ".so lacks " + symbol + " (" + reasonOf(dlerror(), "") +
                          ")");
    }
    return address;
}

}  // namespace modules
