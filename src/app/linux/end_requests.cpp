#include "app/end_requests.h"

#include "settings/stored_file.h"
#include "widgets/error_guard.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <semaphore.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace vistrel {

namespace {

int g_wake[2] = {-1, -1}; // [0] read by the event loop, [1] written by the handler
// How long the window's thread has to take a request, and to end the program after, before the
// settings are saved without it.
constexpr auto kAnswerWithin = std::chrono::milliseconds(400);
constexpr auto kEndWithin = std::chrono::milliseconds(700);
sem_t g_asked;                      // posted by the handler, for the watch below
std::atomic<bool> g_watched{false}; // the watch runs: the handler may post
std::atomic<bool> g_taken{false};   // the window's thread took a request
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

[[noreturn]] void endAfter(EndSave saved) {
    std::fflush(stderr);
    // Nothing of the toolkit can run now: its thread is held where it is.
    std::_Exit(saved == EndSave::Saved ? 0 : errors::kFailureStatus);
}

// Waits for the first request; where the window's thread does not take it in time, or does not
// end the program after (held in a call to a frozen display on its way), saves without it and
// ends the program.
void watchRequests(const std::function<EndSave()>& saveUnanswered) {
    while (::sem_wait(&g_asked) != 0) {
    }
    const auto asked = std::chrono::steady_clock::now();
    while (!g_taken.load() && std::chrono::steady_clock::now() < asked + kAnswerWithin) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!g_taken.load()) {
        if (const EndSave saved = saveUnanswered(); saved != EndSave::NotLoaded) {
            endAfter(saved);
        }
    }
    std::this_thread::sleep_until(asked + kEndWithin);
    // Still here: the close holds, or the load has not finished (it keeps the request).
    if (const EndSave saved = saveUnanswered(); saved != EndSave::NotLoaded) {
        endAfter(saved);
    }
}

void onEndSignal(int /*signal*/) {
    const int saved = errno;
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a request, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_wake[1], &byte, 1);
    if (g_watched.load()) {
        ::sem_post(&g_asked);
    }
    // A save that waits for another program's would hold up the end, and so would a message
    // box about its failure.
    giveUpWaitingForSaves();
    errors::endSignalled();
    errno = saved;
}

} // namespace

void closeOnEndRequests(QWidget& window, std::function<void()> saveNow,
                        std::function<EndSave()> saveUnanswered) {
    // A write to the X server that has just gone away would end the program by SIGPIPE before
    // the save. Ignored, the write fails instead, the toolkit finds the connection broken and
    // ends the program through exit(), whose hook saves.
    ::signal(SIGPIPE, SIG_IGN);

    QPointer<QWidget> target(&window);
    const auto closeWindow = [target] {
        if (target != nullptr) {
            target->close();
        }
    };

    // The session manager asks for a save, at a checkpoint as before the end of the session,
    // and tells which only after: the end comes as its Die, which Qt turns into a Quit event
    // that closes every window the ordinary way. So the request saves and closes nothing.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::commitDataRequest, &window,
                         [saveNow = std::move(saveNow)](QSessionManager&) { saveNow(); });
    }

    if (g_wake[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_wake) != 0) {
        g_wake[0] = g_wake[1] = -1;
        return; // the signals keep their default action
    }
    auto* notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [closeWindow] {
        g_taken.store(true);
        std::array<char, 64> drained{};
        while (::read(g_wake[0], drained.data(), drained.size()) > 0) {
        }
        // No message box may hold up the end: one that is up ends the program now.
        errors::endRequested();
        if (!errors::hasFailed()) {
            closeWindow();
        }
        // A failed save has already ended the event loop with the failure status.
        if (!errors::hasFailed()) {
            QCoreApplication::quit();
        }
    });

    if (!g_watched.load() && ::sem_init(&g_asked, 0, 0) == 0) {
        std::thread(watchRequests, std::move(saveUnanswered)).detach();
        g_watched.store(true);
    }

    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace vistrel
