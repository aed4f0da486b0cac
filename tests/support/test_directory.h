#pragma once
// A place in the temporary directory named after the running test, so that tests running at once
// in other processes never share one.
#include <filesystem>
#include <string>

namespace testing_support {

// TMPDIR/PREFIX-PID-NAME, the test's name with the '/' of parameterised tests made '-', so that
// the path is one entry that removing it takes away whole.
std::filesystem::path TestScratchPath(const std::string& prefix);

}  // namespace testing_support
