#pragma once

#include "app/end_requests.h"
#include "app/user_messages.h"
#include "app/window_menus.h"
#include "app/window_save.h"
#include "app/window_settings.h"
#include "platform/beeper.h"
#include "platform/drive_catalog.h"
#include "platform/memory_status.h"
#include "platform/notifier.h"
#include "sampling/alarm_notices.h"
#include "sampling/disk_sampler.h"
#include "sampling/memory_watch.h"
#include "sampling/query_pool.h"
#include "sampling/remote_disk_answers.h"
#include "widgets/drive_area.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;

namespace vistrel {

class DriveRow;
class MemoryArea;
class OuterFrame;
class SampleTimer;
class WindowLayout;

// What the window takes from its host: the sources of its figures, its alert sound and the
// desktop's notifications (a row whose beep box is ticked sends one when its alarm starts). Every
// query that can block on a filesystem (a row's free space, the catalog's look at a mount)
// goes through `queries`, off the window's thread.
struct MainWindowServices {
    MemorySource& memory;
    QueryPool& queries;
    DriveCatalog& catalog;
    Beeper& beeper;
    Notifier& notifier;
    // Where the hosts file names other machines: the rows' answers, local and remote (the
    // local ones through `queries`); none for the local drives alone.
    RemoteDiskAnswers* remoteAnswers = nullptr;
};

// Keeps a top-level window above ordinary windows, or stacks it like one again, in place.
void keepOnTop(QWidget& window, bool on);

// The main window: what it is made of (the memory area, the four drive rows, the menus, the
// timers), its load, and its unload. Its settings live in its controls (WindowSettings), its
// saves go one way (WindowSave), its size follows WindowLayout.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up steps, run once before the window is shown. Throws when start-up cannot go
    // on; the caller shows the message and ends the program.
    void load();
    // The directory the load takes the settings file from, in place of the current directory
    // (given on the command line). Set before load().
    void setSettingsDirectory(std::string directory) { m_settingsDirectory = std::move(directory); }

    // Writes the settings as the close does, and runs on: the desktop session asks for it when
    // it saves itself, whether or not it ends after.
    void saveNow();

    // A save is waiting for another program's (the settings file's save calls this from the
    // thread that waits): while the close's save waits, it is told on screen after a moment.
    void saveWaits(const std::string& path) { m_save.saveWaits(path); }

    // Tells the user, where they look, what keeps machines of the hosts file from being asked
    // (stderr has said it already); nothing where `problems` is empty.
    void tellHostsProblems(const std::vector<std::string>& problems);

    // For an end request that the window's thread does not take or does not finish (it is held
    // in a call to a frozen display): the snapshot's save, on the caller's thread (see
    // WindowSave). Failed where the save failed (stderr says why); NotLoaded before the load.
    static EndSave saveUnanswered() { return WindowSave::saveUnanswered(); }

    // The full path of the settings file, fixed by the load.
    const std::string& settingsFilePath() const { return m_save.path(); }
    // The settings as the load applies them and the save takes them.
    WindowSettings& settings() { return m_settings; }

    // The drive rows: all four read afresh at start and on any change of a drive list, and
    // sampled on every disk timer tick; both show the used bytes and turn the figures red above
    // the threshold; only the tick beeps.
    void refreshDriveRows();
    void sampleDisks();
    // Takes the drive catalog's entries into the four lists when the drives have changed.
    void updateDriveLists();
    // Selects a stored drive text in a row's list where placeStoredDrive puts it: where its
    // stable name's drive is mounted now, else the text itself, kept while it is not listed.
    // Throws for a text that names no drive of either system.
    void selectStoredDrive(int row, const std::string& text);

    // The memory area: totals once at start, a sample on every memory timer tick (Timer1 ticks
    // when the memory watch's reading differs from what the gauges show).
    MemoryArea& memoryArea() const { return *m_memory; }
    void showMemoryTotals();
    void showMemorySample();

    // The window's place and size, outer frame, in twips.
    OuterFrame& frame() const;
    // Keeps the window above ordinary windows, or stacks it like one again.
    void setAlwaysOnTop(bool on);
    QAction* onTopItem() const { return m_menus.onTop; }

    SampleTimer& memoryTimer() const { return *m_memoryTimer; }
    SampleTimer& diskTimer() const { return *m_diskTimer; }
    // Drive row 1 to 4, as the settings number them.
    DriveRow& row(int number) const { return m_drives->row(number); }

    // The Sample Rates and About dialogs: each exists at most once; choosing its item while it
    // is open brings it to the front. Both close together with the main window.
    void showSampleRates();
    void showAbout();
    QWidget* sampleRatesDialog() const { return m_sampleRatesDialog; }
    QWidget* aboutDialog() const { return m_aboutDialog; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Asks the disk sampler for the rows as they are (a refresh or a tick), shows the updates
    // and sounds the beeps, row by row in order.
    RowUpdates showDriveRows(const RowUpdates& (DiskSampler::*operation)(const RowInputs&));
    void closeDialogs();
    // The unload's save, once: at the close, or when an error ends the program. At the close
    // the window has left the screen, and the save runs off the window's thread, the events
    // going on meanwhile: a save that waits for another program's holds up nothing the user
    // sees, and its notice can show.
    enum class Unload { Here, OffThread };
    void unload(Unload how = Unload::Here);

    MainWindowServices m_services;
    DiskSampler m_disks;
    AlarmNotices m_notices;
    std::string m_groupSeparator;
    std::string m_settingsDirectory; // empty: the current directory
    bool m_loading = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    std::unique_ptr<UserMessages> m_messages;
    WindowSettings m_settings;
    WindowSave m_save;
    SampleTimer* m_driveWatch = nullptr;
    QPointer<QWidget> m_sampleRatesDialog;
    QPointer<QWidget> m_aboutDialog;
    MemoryArea* m_memory = nullptr;
    DriveArea* m_drives = nullptr;
    std::unique_ptr<WindowLayout> m_layout;
    SampleTimer* m_memoryTimer = nullptr;
    // Paces Timer1 from a thread of its own: the window hears of the memory only when it moved.
    // A member, so it ends before the timers, which are children, go.
    std::unique_ptr<MemoryWatch> m_memoryWatch;
    SampleTimer* m_diskTimer = nullptr;
    WindowMenus m_menus;
};

} // namespace vistrel
