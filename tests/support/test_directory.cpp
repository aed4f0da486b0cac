/*
 * Forms a scratch path from the running test's name and process id without creating anything; it
 * needs a running test to take the name from.
 */
#include "support/test_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

namespace testing_support {

std::filesystem::path TestScratchPath(const std::string& prefix) {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return std::filesystem::temp_directory_path() /
           (prefix + "-" + std::to_string(getpid()) + "-" + name);
}

}  // namespace testing_support
