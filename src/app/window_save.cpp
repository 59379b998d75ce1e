// The main window's save: the snapshot for the end of the program, the exit hook, the
// close's save on a thread of its own.
#include "app/main_window.h"
#include "platform/host.h"
#include "settings/drive_text.h"
#include "settings/message_text.h"
#include "settings/settings_file.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/error_guard.h"
#include "widgets/outer_frame.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace vistrel {

namespace {
// The window whose settings the exit hook saves; set while it is loaded. An end request that
// the window's thread does not take saves them on another thread: the lock keeps the end's
// saves one at a time, and the snapshot whole while one reads it.
std::mutex g_endSave;
MainWindow* g_savedAtExit = nullptr;
// How far the close's own save came: for an end that the window's thread took and then did not
// finish (held in a call to a frozen display on the way out), and for the exit hook, which must
// not end the process under a save that runs on a thread of its own.
enum class CloseSave { None, Running, Saved, Failed };
CloseSave g_closeSave = CloseSave::None;
std::condition_variable g_closeSaveDone;
// A wait for another program's save is told on screen this long after the save said it waits
// (which it does after half a second): an ordinary save of the other program is done by then.
constexpr auto kWaitToldAfter = std::chrono::milliseconds(1000);
} // namespace

void MainWindow::snapshotDrives() {
    std::array<std::string, kRows + 1> drives{};
    for (int number = 1; number <= kRows; ++number) {
        drives.at(static_cast<std::size_t>(number)) = driveText(number);
    }
    const std::lock_guard lock(g_endSave);
    for (int number = 1; number <= kRows; ++number) {
        const auto at = static_cast<std::size_t>(number);
        m_snapshot.drives.at(at) = std::move(drives.at(at));
    }
}

void MainWindow::snapshotSettings() {
    if (!m_loaded || m_unloaded) {
        return;
    }
    // Read from the controls first: the lock is never held across a call into the toolkit.
    std::array<std::int64_t, kRows + 1> thresholds{};
    std::array<std::int16_t, kRows + 1> beepBoxes{};
    for (int number = 1; number <= kRows; ++number) {
        const auto at = static_cast<std::size_t>(number);
        thresholds.at(at) = threshold(number);
        beepBoxes.at(at) = beepBox(number);
    }
    const float height = windowHeight();
    const float width = windowWidth();
    const std::int32_t memoryMs = memoryInterval();
    const std::int32_t diskMs = diskInterval();
    const std::lock_guard lock(g_endSave);
    for (int number = 1; number <= kRows; ++number) {
        const auto at = static_cast<std::size_t>(number);
        m_snapshot.thresholds.at(at) = thresholds.at(at);
        m_snapshot.beepBoxes.at(at) = beepBoxes.at(at);
    }
    m_snapshot.height = height;
    m_snapshot.width = width;
    m_snapshot.memoryMs = memoryMs;
    m_snapshot.diskMs = diskMs;
}

void MainWindow::saveOnExit() {
    static const bool registered = std::atexit(&MainWindow::saveAtExitHook) == 0;
    if (registered) {
        const std::lock_guard lock(g_endSave);
        g_savedAtExit = this;
    }
}

void MainWindow::forgetAtExit() {
    const std::lock_guard lock(g_endSave);
    if (g_savedAtExit == this) {
        g_savedAtExit = nullptr;
    }
    if (g_closeSave != CloseSave::Running) {
        g_closeSave = CloseSave::None;
    }
}

void MainWindow::saveAtExitHook() {
    std::unique_lock lock(g_endSave);
    if (g_savedAtExit != nullptr) {
        std::exchange(g_savedAtExit, nullptr)->saveAtExit();
    }
    // The display connection may break while the close's save runs on its thread: that save is
    // the one, and the process must not end under it.
    g_closeSaveDone.wait(lock, [] { return g_closeSave != CloseSave::Running; });
}

void MainWindow::saveAtExit() {
    // Runs inside exit(): plain values and the file only, no widget, no event.
    if (!m_loaded || m_unloaded) {
        return;
    }
    m_memoryWatch->halt(); // its thread would post ticks to a toolkit being torn down
    m_unloaded = true;
    saveSnapshot();
}

EndSave MainWindow::saveUnanswered() {
    // The window's thread is held where it is; the memory watch's posts wait for it harmlessly.
    std::unique_lock lock(g_endSave);
    if (MainWindow* window = std::exchange(g_savedAtExit, nullptr)) {
        return window->saveSnapshot() ? EndSave::Saved : EndSave::Failed;
    }
    // The close's own save runs or ran: it is the one. Its thread, or the window's, tells how
    // it ended.
    g_closeSaveDone.wait(lock, [] { return g_closeSave != CloseSave::Running; });
    switch (g_closeSave) {
    case CloseSave::Saved:
        return EndSave::Saved;
    case CloseSave::Failed:
        return EndSave::Failed;
    case CloseSave::None:
    case CloseSave::Running:
        break;
    }
    return EndSave::NotLoaded;
}

bool MainWindow::saveSnapshot() {
    m_savedFromSnapshot = true;
    try {
        saveSettings(m_settingsPath, m_systemDrive, m_snapshot);
        if (m_sampleRatesOpen) {
            // The Sample Rates window would have stored them as it closed.
            saveSampleRates(m_settingsPath, m_snapshot.memoryMs, m_snapshot.diskMs);
        }
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vistrel: %s\n", e.what());
        return false;
    }
}

void MainWindow::saveAtTheClose(Unload how) {
    {
        const std::lock_guard lock(g_endSave);
        if (g_savedAtExit == this) {
            g_savedAtExit = nullptr;
        }
        // Saved already on another thread, while this one did not answer an end request.
        if (m_savedFromSnapshot) {
            return;
        }
        g_closeSave = CloseSave::Running;
    }
    const auto done = [](bool saved) {
        {
            const std::lock_guard lock(g_endSave);
            g_closeSave = saved ? CloseSave::Saved : CloseSave::Failed;
        }
        g_closeSaveDone.notify_all();
    };
    if (how == Unload::OffThread) {
        saveOffThread(done);
        return;
    }
    try {
        saveSettings(m_settingsPath, host::systemDrive(), *this);
    } catch (...) {
        done(false);
        throw;
    }
    done(true);
}

void MainWindow::saveOffThread(const std::function<void(bool saved)>& done) {
    // The controls are read here; the thread has plain values only.
    const SettingsSnapshot values = snapshotOf(*this);
    const std::string systemDrive = host::systemDrive();
    std::exception_ptr error;
    std::atomic<bool> finished{false};
    QEventLoop events;
    m_savingOffThread = true;
    m_saver = std::thread([&] {
        try {
            saveSettings(m_settingsPath, systemDrive, values);
        } catch (...) {
            error = std::current_exception();
        }
        // Told here, not on the window's thread, which a frozen display may hold.
        done(error == nullptr);
        finished.store(true);
        QMetaObject::invokeMethod(&events, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // An end asked meanwhile ends every event loop, this one among them: the save, told to
    // give up its wait, is waited for all the same.
    while (!finished.load()) {
        events.exec();
    }
    m_saver.join();
    m_savingOffThread = false;
    m_messages->withdraw(UserMessages::Topic::SaveWait);
    if (error) {
        std::rethrow_exception(error);
    }
}

void MainWindow::saveWaits(const std::string& path) {
    if (!m_savingOffThread) {
        return; // a save on the window's thread: it is over by now
    }
    QTimer::singleShot(kWaitToldAfter, this, [this, path] {
        if (m_savingOffThread) {
            m_messages->tell(UserMessages::Topic::SaveWait, saveWaitMessage(path));
        }
    });
}

void MainWindow::saveNow() {
    if (m_unloaded || !m_loaded) {
        return;
    }
    guarded([this] { saveSettings(m_settingsPath, host::systemDrive(), *this); });
}

} // namespace vistrel
