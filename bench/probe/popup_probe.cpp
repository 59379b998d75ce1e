// Times the opening of a popup from outside the program, as a user sees it: runs a command that
// opens it (xdotool key ...) and waits on the X display of $DISPLAY for a popup window to map.
// Then it sends Escape by the same means: the program handles that only after the popup's
// first paint (the paint's expose came first), so the popup's unmap bounds "open and shown".
//
//     popup_probe MIN_HEIGHT -- command [args...]
//
// MIN_HEIGHT: the smallest popup that counts (a tooltip does not). Prints one line:
// "map_ms=… shown_ms=…", shown_ms the upper bound; exit status 1 when no popup mapped in 5 s.

#include <X11/Xlib.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {

double now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

pid_t run(char** argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv);
        ::_exit(127);
    }
    return pid;
}

// The next event of `type` for which `accept` holds, or false after `until`.
template <typename Accept> bool waitFor(Display* display, int type, double until, Accept accept) {
    while (now() < until) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == type && accept(event)) {
                return true;
            }
        }
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        ::poll(&fd, 1, 1);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::string_view(argv[2]) != "--") {
        std::fprintf(stderr, "usage: popup_probe MIN_HEIGHT -- command [args...]\n");
        return 2;
    }
    const int minHeight = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "popup_probe: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const double start = now();
    const pid_t opener = run(argv + 3);
    Window popup = 0;
    const bool mapped = waitFor(display, MapNotify, start + 5, [&](const XEvent& event) {
        XWindowAttributes attributes;
        if (!event.xmap.override_redirect ||
            XGetWindowAttributes(display, event.xmap.window, &attributes) == 0 ||
            attributes.height < minHeight) {
            return false;
        }
        popup = event.xmap.window;
        return true;
    });
    const double mapAt = now();
    ::waitpid(opener, nullptr, 0);
    if (!mapped) {
        std::fprintf(stderr, "popup_probe: no popup mapped within 5 s\n");
        return 1;
    }
    char escape[] = "Escape";
    char key[] = "key";
    char xdotool[] = "xdotool";
    char* close[] = {xdotool, key, escape, nullptr};
    const pid_t closer = run(close);
    const bool unmapped = waitFor(display, UnmapNotify, mapAt + 5, [&](const XEvent& event) {
        return event.xunmap.window == popup;
    });
    const double shownAt = now();
    ::waitpid(closer, nullptr, 0);
    std::printf("map_ms=%.1f shown_ms=%.1f\n", (mapAt - start) * 1e3,
                unmapped ? (shownAt - start) * 1e3 : -1.0);
    XCloseDisplay(display);
    return 0;
}
