/*
 * Gives a test a directory of its own and small helpers for whole files. The name joins the
 * process id and a shared atomic counter, so several can live at once in one process or in
 * parallel ones. Removal ignores errors, since it runs in a destructor, which must not throw.
 */
#include "support/scratch_directory.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testing_support {
namespace {

std::atomic<int> made{0};

}  // namespace

ScratchDirectory::ScratchDirectory()
    : path_(std::filesystem::temp_directory_path() /
            ("sstv-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(made++))) {
    // A leftover of the same name would otherwise mix its files into the test's.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    // Give back whatever permission a test took away, so that everything can be removed.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Symbolic links are passed over, because changing permissions through one would reach a
        // directory outside this tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            // Done while the iterator stands on the directory, before the increment opens it to
            // descend.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        found.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order, so sorting makes comparisons repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testing_support
