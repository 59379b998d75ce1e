/*
 * Turns the first error into the program's end: the last step runs, the text is reported, then the
 * event loop is told to exit. Later errors return at once, because the failed flag stays set until
 * the reporter is replaced. The ending flag suppresses only the message box, not the stderr line
 * or an installed reporter.
 */
#include "widgets/error_guard.h"

#include <QApplication>
#include <QMessageBox>

#include <atomic>
#include <cstdio>
#include <exception>
#include <utility>

namespace vistrel::errors {
namespace {
bool g_failed = false;
std::atomic<bool> g_ending{false}; // set from a signal handler too
std::function<void(const QString&)> g_reporter;
std::function<void()> g_lastStep;
} // namespace

void setLastStep(std::function<void()> step) {
    g_lastStep = std::move(step);
}

void fail(const QString& what) {
    if (g_failed) {
        return;
    }
    // Set before the step and the box: box.exec() runs a nested event loop, where guarded work
    // must already be skipped.
    g_failed = true;
    std::fprintf(stderr, "vistrel: %s\n", what.toLocal8Bit().constData());
    // The exchange empties the slot before the call, so the step cannot run a second time.
    if (auto step = std::exchange(g_lastStep, nullptr)) {
        try {
            step();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vistrel: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "vistrel: unknown error\n");
        }
    }
    if (g_reporter) {
        g_reporter(what);
    } else if (!g_ending && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Vistrel"), what, QMessageBox::Ok);
        box.setObjectName(QStringLiteral("ErrorMessage"));
        box.exec();
    }
    QCoreApplication::exit(kFailureStatus);
}

bool hasFailed() {
    return g_failed;
}

void endSignalled() noexcept {
    g_ending = true;
}

void endRequested() {
    g_ending = true;
    // Without a failure, only the flag changes here.
    if (g_failed) {
        // Leaves every event loop, the message box's among them.
        QCoreApplication::exit(kFailureStatus);
    }
}

void setReporterForTest(std::function<void(const QString&)> reporter) {
    g_reporter = std::move(reporter);
    g_failed = false;
    g_ending = false;
}

} // namespace vistrel::errors
