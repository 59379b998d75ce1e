// Starts a program under the X display of $DISPLAY and measures it from outside:
// - map: from the exec to the moment a window of its process (_NET_WM_PID) is viewable,
//   polled every millisecond; and the CPU time the process (all its threads) had taken by then,
//   which a busy machine disturbs less than the wall time;
// - CPU: after a warm-up, the process's CPU clock (all its threads, in ns) over a fixed window
//   of wall time, one core = 100 %; utime + stime from /proc/PID/stat beside it (10 ms ticks,
//   too coarse for a quiet process over a short window, so only a check);
// - memory at the end of the window: VmRSS, VmHWM and its parts from /proc/PID/status, and
//   the process's own memory, Private_Dirty of /proc/PID/smaps_rollup (heap, stacks, the
//   libraries' written data: what no other process shares);
// - threads: at the end of the window, and the most seen (looked at every 100 ms from the map
//   to the end of the window; Qt's pooled threads come and go).
// Then it ends the program (SIGTERM) and prints one line of key=value pairs.
//
//     process_probe [--warmup S] [--window S] [--server PID] [--headless] -- program [args...]
//
// --server measures another process over the same window too (the X server of the display,
// where the repaints are drawn). --headless: the program has no window; map is not measured
// and the warm-up starts at the exec.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

double now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void sleepFor(double seconds) {
    timespec t{
        static_cast<time_t>(seconds),
        static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// CPU time of a whole process in seconds, or a negative figure when it is gone.
double cpuClock(pid_t pid) {
    clockid_t id{};
    timespec t{};
    if (::clock_getcpuclockid(pid, &id) != 0 || ::clock_gettime(id, &t) != 0) {
        return -1;
    }
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// utime + stime from /proc/PID/stat, in seconds.
double statCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) {
            utime = std::strtoull(field.c_str(), nullptr, 10);
        } else if (i == 15) {
            stime = std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

std::map<std::string, long> status(pid_t pid) {
    std::map<std::string, long> out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            out[line.substr(0, colon)] = std::strtol(line.c_str() + colon + 1, nullptr, 10);
        }
    }
    return out;
}

// A "Key:   123 kB" line of /proc/PID/smaps_rollup, in kB; -1 where it is missing.
long rollup(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, key.size() + 1, key + ":") == 0) {
            return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

// Sleeps for `seconds`, noting the most threads the process has meanwhile.
void watchThreads(pid_t pid, double seconds, long& most) {
    const double end = now() + seconds;
    for (double left = seconds; left > 0; left = end - now()) {
        const auto s = status(pid);
        if (auto t = s.find("Threads"); t != s.end() && t->second > most) {
            most = t->second;
        }
        sleepFor(left < 0.1 ? left : 0.1);
    }
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // windows come and go while the tree is walked
}

// Whether a viewable window below `w` (or `w` itself) belongs to the process.
bool viewableWindowOf(Display* d, Window w, Atom pidAtom, pid_t pid, int depth = 0) {
    Atom type{};
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                           &data) == Success &&
        data != nullptr) {
        const bool ours =
            items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        XFree(data);
        if (ours) {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(d, w, &attributes) != 0 &&
                   attributes.map_state == IsViewable;
        }
    }
    if (depth >= 3) {
        return false;
    }
    Window root{}, parent{};
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) == 0) {
        return false;
    }
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
        found = viewableWindowOf(d, children[i], pidAtom, pid, depth + 1);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        sleepFor(0.01);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    double warmup = 3, window = 20;
    pid_t server = 0;
    bool headless = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg == "--headless") {
            headless = true;
            continue;
        }
        if (first + 1 >= argc) {
            break;
        }
        if (arg == "--warmup") {
            warmup = std::atof(argv[++first]);
        } else if (arg == "--window") {
            window = std::atof(argv[++first]);
        } else if (arg == "--server") {
            server = static_cast<pid_t>(std::atoi(argv[++first]));
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(
            stderr,
            "usage: process_probe [--warmup S] [--window S] [--server PID] [--headless] -- program "
            "[args...]\n");
        return 2;
    }

    Display* display = headless ? nullptr : XOpenDisplay(nullptr);
    if (display == nullptr && !headless) {
        std::fprintf(stderr, "process_probe: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Atom pidAtom = headless ? None : XInternAtom(display, "_NET_WM_PID", False);

    const double start = now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[first], argv + first);
        std::perror("process_probe: exec");
        ::_exit(127);
    }

    long mostThreads = 0;
    double mapped = headless ? 0 : -1;
    double mapCpu = -1;
    while (!headless && now() - start < 60) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "process_probe: %s ended before its window was mapped\n",
                         argv[first]);
            return 1;
        }
        if (viewableWindowOf(display, DefaultRootWindow(display), pidAtom, pid)) {
            mapped = now() - start;
            mapCpu = cpuClock(pid);
            break;
        }
        sleepFor(0.001);
    }
    if (mapped < 0) {
        std::fprintf(stderr, "process_probe: no window of %s was mapped within 60 s\n",
                     argv[first]);
        stop(pid);
        return 1;
    }

    watchThreads(pid, warmup, mostThreads);
    const double t0 = now();
    const double cpu0 = cpuClock(pid);
    const double stat0 = statCpu(pid);
    const double server0 = server > 0 ? cpuClock(server) : 0;
    watchThreads(pid, window, mostThreads);
    const double cpu1 = cpuClock(pid);
    const double stat1 = statCpu(pid);
    const double server1 = server > 0 ? cpuClock(server) : 0;
    const double t1 = now();
    const std::map<std::string, long> s = status(pid);
    const long privateDirty = rollup(pid, "Private_Dirty");
    stop(pid);
    if (cpu0 < 0 || cpu1 < 0) {
        std::fprintf(stderr, "process_probe: %s ended during the measurement\n", argv[first]);
        return 1;
    }

    const double wall = t1 - t0;
    const auto kb = [&s](const char* key) {
        auto found = s.find(key);
        return found == s.end() ? -1L : found->second;
    };
    std::printf(
        "map_ms=%.1f map_cpu_ms=%.1f cpu_pct=%.4f stat_cpu_pct=%.3f server_cpu_pct=%.4f rss_kb=%ld "
        "hwm_kb=%ld anon_kb=%ld file_kb=%ld shmem_kb=%ld private_dirty_kb=%ld threads=%ld "
        "threads_max=%ld wall_s=%.2f\n",
        headless ? -1.0 : mapped * 1000, headless ? -1.0 : mapCpu * 1000,
        (cpu1 - cpu0) / wall * 100, (stat1 - stat0) / wall * 100,
        server > 0 ? (server1 - server0) / wall * 100 : -1.0, kb("VmRSS"), kb("VmHWM"),
        kb("RssAnon"), kb("RssFile"), kb("RssShmem"), privateDirty, kb("Threads"),
        std::max(mostThreads, kb("Threads")), wall);
    if (display != nullptr) {
        XCloseDisplay(display);
    }
    return 0;
}
