#include "app/window_save.h"

#include "app/user_messages.h"
#include "platform/host.h"
#include "settings/record_map.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace vistrel {

namespace {
// The window whose settings the exit hook saves; set while it is loaded. An end request that
// the window's thread does not take saves them on another thread: the lock keeps the end's
// saves one at a time, and the snapshot whole while one reads it.
std::mutex g_endSave;
WindowSave* g_savedAtExit = nullptr;
// How far the close's own save came: for an end that the window's thread took and then did not
// finish (held in a call to a frozen display on the way out), and for the exit hook, which must
// not end the process under a save that runs on a thread of its own.
enum class CloseSave { None, Running, Saved, Failed };
CloseSave g_closeSave = CloseSave::None;
std::condition_variable g_closeSaveDone;
// A wait for another program's save is told on screen this long after the save said it waits
// (which it does after half a second): an ordinary save of the other program is done by then.
constexpr auto kWaitToldAfter = std::chrono::milliseconds(1000);

void closeSaveEnded(bool saved) {
    {
        const std::lock_guard lock(g_endSave);
        g_closeSave = saved ? CloseSave::Saved : CloseSave::Failed;
    }
    g_closeSaveDone.notify_all();
}

} // namespace

WindowSave::WindowSave(const SettingsTarget& controls, UserMessages& messages, QObject& context)
    : m_controls(controls), m_messages(messages), m_context(context) {}

WindowSave::~WindowSave() {
    forgetAtEnd();
}

void WindowSave::write(const SettingsSnapshot& values, const std::string& systemDrive,
                       bool rates) const {
    saveSettings(m_path, systemDrive, values);
    if (rates) {
        saveSampleRates(m_path, values.memoryMs, values.diskMs);
    }
}

void WindowSave::saveNow() const {
    write(snapshotOf(m_controls), host::systemDrive(), false);
}

void WindowSave::snapshotDrives() {
    if (!m_following) {
        return;
    }
    std::array<std::string, kDriveRowCount + 1> drives{};
    for (int number = 1; number <= kDriveRowCount; ++number) {
        drives.at(static_cast<std::size_t>(number)) = m_controls.driveText(number);
    }
    const std::lock_guard lock(g_endSave);
    for (int number = 1; number <= kDriveRowCount; ++number) {
        const auto at = static_cast<std::size_t>(number);
        m_snapshot.drives.at(at) = std::move(drives.at(at));
    }
}

void WindowSave::snapshotSettings() {
    if (!m_following) {
        return;
    }
    // Read from the controls first: the lock is never held across a call into the toolkit.
    std::array<std::int64_t, kDriveRowCount + 1> thresholds{};
    std::array<std::int16_t, kDriveRowCount + 1> beepBoxes{};
    for (int number = 1; number <= kDriveRowCount; ++number) {
        const auto at = static_cast<std::size_t>(number);
        thresholds.at(at) = m_controls.threshold(number);
        beepBoxes.at(at) = m_controls.beepBox(number);
    }
    const float height = m_controls.windowHeight();
    const float width = m_controls.windowWidth();
    const std::int32_t memoryMs = m_controls.memoryInterval();
    const std::int32_t diskMs = m_controls.diskInterval();
    const std::lock_guard lock(g_endSave);
    for (int number = 1; number <= kDriveRowCount; ++number) {
        const auto at = static_cast<std::size_t>(number);
        m_snapshot.thresholds.at(at) = thresholds.at(at);
        m_snapshot.beepBoxes.at(at) = beepBoxes.at(at);
    }
    m_snapshot.height = height;
    m_snapshot.width = width;
    m_snapshot.memoryMs = memoryMs;
    m_snapshot.diskMs = diskMs;
}

void WindowSave::saveAtEnd(std::string systemDrive, std::function<bool()> atExit) {
    m_systemDrive = std::move(systemDrive);
    m_atExit = std::move(atExit);
    m_following = true;
    snapshotDrives();
    snapshotSettings();
    static const bool registered = std::atexit(&WindowSave::saveAtExitHook) == 0;
    if (registered) {
        const std::lock_guard lock(g_endSave);
        g_savedAtExit = this;
    }
}

void WindowSave::forgetAtEnd() {
    const std::lock_guard lock(g_endSave);
    if (g_savedAtExit == this) {
        g_savedAtExit = nullptr;
    }
    if (g_closeSave != CloseSave::Running) {
        g_closeSave = CloseSave::None;
    }
}

void WindowSave::saveAtExitHook() {
    std::unique_lock lock(g_endSave);
    if (g_savedAtExit != nullptr) {
        std::exchange(g_savedAtExit, nullptr)->saveAtExit();
    }
    // The display connection may break while the close's save runs on its thread: that save is
    // the one, and the process must not end under it.
    g_closeSaveDone.wait(lock, [] { return g_closeSave != CloseSave::Running; });
}

void WindowSave::saveAtExit() {
    // Runs inside exit(): plain values and the file only, no widget, no event.
    if (!m_atExit()) {
        return;
    }
    m_following = false;
    saveSnapshot();
}

EndSave WindowSave::saveUnanswered() {
    // The window's thread is held where it is; the memory watch's posts wait for it harmlessly.
    std::unique_lock lock(g_endSave);
    if (WindowSave* save = std::exchange(g_savedAtExit, nullptr)) {
        return save->saveSnapshot() ? EndSave::Saved : EndSave::Failed;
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

bool WindowSave::saveSnapshot() {
    m_savedFromSnapshot = true;
    try {
        write(m_snapshot, m_systemDrive, m_sampleRatesOpen);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vistrel: %s\n", e.what());
        return false;
    }
}

void WindowSave::saveAtTheClose(bool offThread) {
    {
        const std::lock_guard lock(g_endSave);
        m_following = false;
        if (g_savedAtExit == this) {
            g_savedAtExit = nullptr;
        }
        // Saved already on another thread, while this one did not answer an end request.
        if (m_savedFromSnapshot) {
            return;
        }
        g_closeSave = CloseSave::Running;
    }
    SettingsSnapshot values;
    std::string systemDrive;
    try {
        // The controls are read here; a save off this thread has plain values only.
        values = snapshotOf(m_controls);
        systemDrive = host::systemDrive();
    } catch (...) {
        closeSaveEnded(false);
        throw;
    }
    if (offThread) {
        saveOffThread(values, systemDrive);
    } else {
        writeClosing(values, systemDrive);
    }
}

void WindowSave::writeClosing(const SettingsSnapshot& values,
                              const std::string& systemDrive) const {
    try {
        write(values, systemDrive, false);
    } catch (...) {
        closeSaveEnded(false);
        throw;
    }
    closeSaveEnded(true);
}

void WindowSave::saveOffThread(const SettingsSnapshot& values, const std::string& systemDrive) {
    std::exception_ptr error;
    std::atomic<bool> finished{false};
    QEventLoop events;
    m_savingOffThread = true;
    m_saver = std::thread([&] {
        try {
            // Told here, not on the window's thread, which a frozen display may hold.
            writeClosing(values, systemDrive);
        } catch (...) {
            error = std::current_exception();
        }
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
    m_messages.withdraw(UserMessages::Topic::SaveWait);
    if (error) {
        std::rethrow_exception(error);
    }
}

void WindowSave::saveWaits(const std::string& path) {
    if (!m_savingOffThread) {
        return; // a save on the window's thread: it is over by now
    }
    QTimer::singleShot(kWaitToldAfter, &m_context, [this, path] {
        if (m_savingOffThread) {
            m_messages.tell(UserMessages::Topic::SaveWait, saveWaitMessage(path));
        }
    });
}

} // namespace vistrel
