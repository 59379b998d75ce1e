#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace vistrel {

// Errors never cross the Qt event loop. Every event handler runs its work through guarded():
// an error ends the program after a message that names it, with a non-zero exit status.
namespace errors {

// Shows the message and ends the program (at once when the event loop runs, else as soon as
// main() asks hasFailed()). While the message is up, further guarded work is skipped, so
// timers cannot raise a storm of messages.
void fail(const QString& what);

bool hasFailed();

// The program has been asked to end from outside (a signal): from now on an error is written
// to stderr only, with no message box to wait for, and a message box that is up is taken down
// and the program ends at once with the failure status (the save ran before the box came up).
void endRequested();
// The part of it that a signal handler may do: errors from now on go to stderr only.
void endSignalled() noexcept;

// Work that must still run when an error ends the program: the main window's save, so that an
// error elsewhere does not lose the window's settings. Runs once, before the message; its own
// error is only written to stderr. An empty function removes it.
void setLastStep(std::function<void()> step);

// Tests replace the message box to see the message without a modal loop; an empty function
// brings the box back. Also clears the failed state.
void setReporterForTest(std::function<void(const QString&)> reporter);

// The exit status after a failure.
inline constexpr int kFailureStatus = 1;

} // namespace errors

template <typename Work> void guarded(Work&& work) {
    if (errors::hasFailed()) {
        return;
    }
    try {
        std::forward<Work>(work)();
    } catch (const std::exception& e) {
        // The core's texts are UTF-8 (on Windows the local code page is another).
        errors::fail(QString::fromUtf8(e.what()));
    } catch (...) {
        errors::fail(QStringLiteral("unknown error"));
    }
}

} // namespace vistrel
