#pragma once

#include "app/end_requests.h"
#include "settings/settings_snapshot.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <utility>

class QObject;

namespace vistrel {

class UserMessages;

// The main window's save. Every save takes the settings as plain values and writes them one way
// (write): the close's, taken from the controls and written on a thread of its own while the
// window's thread answers its events (on the window's thread where an error ends the program);
// the desktop session's, from the controls, on the window's thread; and at an end where the
// controls can no longer be asked (the display connection broke, the window's thread is held by
// a frozen display), the snapshot's: the values kept up to date as the controls changed. One
// lock keeps the end's saves one at a time, and the close's save and the snapshot's never both.
class WindowSave final {
public:
    // `controls` is the window's settings in its controls; the notice of a save that waits for
    // another program's goes through `messages`, its timer living as long as `context`.
    WindowSave(const SettingsTarget& controls, UserMessages& messages, QObject& context);
    ~WindowSave();
    WindowSave(const WindowSave&) = delete;
    WindowSave& operator=(const WindowSave&) = delete;

    // The settings file, fixed by the load.
    void setPath(std::string path) { m_path = std::move(path); }
    const std::string& path() const { return m_path; }

    // From the end of the load, the snapshot follows the controls and the end of the program
    // saves from it: the exit hook (the toolkit calls exit() when the display connection
    // breaks) after `atExit`, which runs inside exit() on plain values only and gives false
    // where the window is unloaded already; and saveUnanswered. `systemDrive` is the one the
    // snapshot's save stores in the place of a drive text too long for a record.
    void saveAtEnd(std::string systemDrive, std::function<bool()> atExit);
    // No save at the end from this window any more: it goes.
    void forgetAtEnd();
    // The snapshot takes the controls' values: the drive texts, and the rest.
    void snapshotDrives();
    void snapshotSettings();
    // While the Sample Rates window is open, the snapshot's save also writes records 16 and 17:
    // the window would have stored them as it closed.
    void setSampleRatesOpen(bool open) { m_sampleRatesOpen = open; }

    // The desktop session's save: from the controls, on this thread; the window runs on.
    void saveNow() const;
    // The unload's save from the controls, once, unless the snapshot's was made at the end
    // already: where `offThread`, on a thread of its own while a local event loop answers the
    // window's events (a save that waits for another program's holds up nothing the user
    // sees, and its notice can show), else on this thread. Throws where it failed.
    void saveAtTheClose(bool offThread);
    // For an end request that the window's thread does not take or does not finish: saves the
    // snapshot on the caller's thread, unless the close's own save has run or runs (it is
    // waited for, and what it came to is given). NotLoaded before the load.
    static EndSave saveUnanswered();
    // The save waits for another program's (told from the thread that waits): while the close's
    // save waits, the user is told after a moment.
    void saveWaits(const std::string& path);

private:
    // The one way every save writes: records 2 to 15 from `values`, records 16 and 17 where the
    // file lacks them, and all of 16 and 17 where `rates`.
    void write(const SettingsSnapshot& values, const std::string& systemDrive, bool rates) const;
    // The close's save of `values`, told to whoever waits for it when it ends.
    void writeClosing(const SettingsSnapshot& values, const std::string& systemDrive) const;
    void saveOffThread(const SettingsSnapshot& values, const std::string& systemDrive);
    static void saveAtExitHook();
    void saveAtExit();
    // The snapshot's save, for the exit hook and saveUnanswered; false where it failed (stderr
    // says why).
    bool saveSnapshot();

    const SettingsTarget& m_controls;
    UserMessages& m_messages;
    QObject& m_context;
    std::string m_path;
    std::string m_systemDrive;
    std::function<bool()> m_atExit;
    std::atomic<bool> m_following{false};
    SettingsSnapshot m_snapshot;
    bool m_savedFromSnapshot = false; // by the exit hook or saveUnanswered, under the lock
    std::atomic<bool> m_sampleRatesOpen{false}; // read by the exit hook and saveUnanswered
    bool m_savingOffThread = false;
    std::thread m_saver; // the close's save; the exit hook waits for it
};

} // namespace vistrel
