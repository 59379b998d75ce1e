/*
 * Runs a piece of test work in a forked process and brings its text back through a pipe, so that
 * what the work does to its process ends with it. The child writes its text and reports by exit
 * status whether the whole text went out; the parent reads to the end of the pipe and then
 * collects that status. The check without write access builds on this: the parent takes away
 * permission bits, the child gives up root and probes that writes fail, and a "SKIP:" prefix on
 * the text tells a skip from a failure. On Windows both entry points return fixed answers instead.
 */
#include "support/child_process.h"

#include <cstdio>
#include <exception>
#include <utility>

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vistrel::test {

#ifdef _WIN32

ChildResult runInChild(const std::function<std::string()>&) {
    return {false, "child processes are made on POSIX systems only"};
}

UnprivilegedOutcome runWithoutWriteAccess(const fs::path&, const std::function<std::string()>&) {
    return {true, "read-only settings files are checked on POSIX systems only"};
}

#else

ChildResult runInChild(const std::function<std::string()>& work) {
    int channel[2];
    if (pipe(channel) != 0) {
        return {false, "cannot create a pipe to a child process"};
    }
    std::fflush(nullptr); // nothing buffered here is written twice
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return {false, "cannot fork a child process"};
    }
    if (child == 0) {
        // The child never returns from this branch: it ends in _exit, so the test runner's own
        // code after the fork runs once, in the parent.
        close(channel[0]);
        std::string result;
        try {
            result = work();
        } catch (const std::exception& error) {
            result = std::string("exception: ") + error.what();
        }
        // A short or failed write gives exit status 1, so a cut text is reported as unfinished.
        // _exit also skips exit handlers and stdio flushing, which belong to the parent.
        const ssize_t written = write(channel[1], result.data(), result.size());
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    // The parent's copy of the write end has to go first: while it is open, read never sees the
    // end of the pipe and the loop below would hang.
    close(channel[1]);
    ChildResult result;
    char buffer[512];
    // Read before waiting: a text larger than the pipe's buffer blocks the child in write until it
    // is read, so waitpid first would deadlock.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.text.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

std::string inChild(const std::function<std::string()>& work) {
    ChildResult result = runInChild(work);
    return result.finished ? std::move(result.text) : "the child failed: " + result.text;
}

namespace {

constexpr uid_t kNobody = 65534;

// In the child: drop to an unprivileged user where needed and make sure writes really fail.
std::string prepareChild(const fs::path& dir) {
    if (geteuid() == 0) {
        // The order matters: setgroups and setgid need root, which setuid gives up, so setuid
        // comes last.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            return "SKIP:cannot become an unprivileged user (uid 65534) to make the file read-only";
        }
    }
    // Creating a new file tests the directory's own bits, which some systems or capabilities may
    // override even for a user who is not root.
    const std::string probe = (dir / "probe").string();
    if (std::FILE* file = std::fopen(probe.c_str(), "w")) {
        std::fclose(file);
        return "SKIP:permission bits do not stop writes here, so a read-only file cannot be made";
    }
    return {};
}

} // namespace

UnprivilegedOutcome runWithoutWriteAccess(const fs::path& dir,
                                          const std::function<std::string()>& check) {
    // Readable by everyone, writable by no one but root.
    for (const auto& entry : fs::directory_iterator(dir)) {
        fs::permissions(entry.path(),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // The execute bits stay, because without them the child could not reach the files inside by
    // path.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    const ChildResult child = runInChild([&]() -> std::string {
        const std::string unable = prepareChild(dir);
        if (!unable.empty()) {
            return unable;
        }
        // Caught here and not in runInChild, so that the failure text reads "unexpected exception:
        // "; being non-empty, it counts as a failed check.
        try {
            return check();
        } catch (const std::exception& error) {
            return std::string("unexpected exception: ") + error.what();
        }
    });
    // Gives the owner's bits back to the directory, so that its entries can be deleted later.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    if (!child.finished) {
        return {false, "the child process failed: " + child.text};
    }
    // rfind from position 0 matches a prefix only; substr(5) drops the five characters of "SKIP:".
    if (child.text.rfind("SKIP:", 0) == 0) {
        return {true, child.text.substr(5)};
    }
    return {false, child.text};
}

#endif

} // namespace vistrel::test
