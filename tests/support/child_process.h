#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace vistrel::test {

// Runs work in a forked child process and gives what it returned: for a test whose subject
// changes the process (a lock it takes, a user it becomes, a limit it sets) or may crash it.
// finished is false when the child did not end normally; an exception that work throws comes
// back as the text "exception: " and its message.
struct ChildResult {
    bool finished = false;
    std::string text;
};
ChildResult runInChild(const std::function<std::string()>& work);
// The same as one text: what work returned, or "the child failed: " and what it wrote.
std::string inChild(const std::function<std::string()>& work);

// Runs check in a child process that cannot write into dir (nor the files in it) but can read
// them: as user and group 65534 when the tests run as root, where permission bits stop no
// write. check returns an empty text when it holds, else what went wrong.
struct UnprivilegedOutcome {
    bool skipped = false;
    std::string detail; // the reason for a skip, or the failure; empty when check held
};
UnprivilegedOutcome runWithoutWriteAccess(const std::filesystem::path& dir,
                                          const std::function<std::string()>& check);

} // namespace vistrel::test

// Expands to the handling of an outcome inside a test.
#define VISTREL_EXPECT_HOLDS(outcome)                                                              \
    do {                                                                                           \
        const auto vistrelOutcome = (outcome);                                                     \
        if (vistrelOutcome.skipped) {                                                              \
            GTEST_SKIP() << vistrelOutcome.detail;                                                 \
        }                                                                                          \
        EXPECT_EQ(vistrelOutcome.detail, "");                                                      \
    } while (false)
