// The floor: a headless loop that does nothing but the memory tick's reading. Every <ms>
// milliseconds it rereads /proc/meminfo from a descriptor kept open (one pread of the whole
// text, as the program reads it) and takes the three figures the gauges need from it. No
// window, no event loop, no disk tick: what the program costs above this is its own.
//
//     meminfo_floor <memory interval ms>
//
// Runs until it is ended by a signal.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

std::int64_t field(const char* text, const char* key) {
    const char* at = std::strstr(text, key);
    return at == nullptr ? 0 : std::strtoll(at + std::strlen(key), nullptr, 10) * 1024;
}

} // namespace

int main(int argc, char** argv) {
    const long interval = argc > 1 ? std::atol(argv[1]) : 500;
    if (interval <= 0) {
        std::fprintf(stderr, "usage: meminfo_floor <memory interval ms, above 0>\n");
        return 2;
    }
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror("meminfo_floor: /proc/meminfo");
        return 1;
    }
    std::array<char, 8192> text{};
    volatile std::int64_t sink = 0; // the figures are used, so the reading cannot be dropped

    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        next.tv_nsec += interval * 1'000'000;
        next.tv_sec += next.tv_nsec / 1'000'000'000;
        next.tv_nsec %= 1'000'000'000;
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
        }
        // A late wake-up skips the ticks it missed, as a timer of an event loop does.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec)) {
            next = now;
        }

        const ssize_t got = ::pread(fd, text.data(), text.size() - 1, 0);
        if (got <= 0) {
            continue;
        }
        text[static_cast<std::size_t>(got)] = '\0';
        const std::int64_t total = field(text.data(), "MemTotal:");
        const std::int64_t avail = field(text.data(), "MemAvailable:");
        const std::int64_t swapTotal = field(text.data(), "SwapTotal:");
        const std::int64_t swapFree = field(text.data(), "SwapFree:");
        if (total > 0) {
            sink = (total - avail) * 100 / total + (total - avail) + (swapTotal - swapFree);
        }
    }
}
