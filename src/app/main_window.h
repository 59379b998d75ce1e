#pragma once

#include "app/end_requests.h"
#include "app/user_messages.h"
#include "platform/beeper.h"
#include "platform/drive_catalog.h"
#include "platform/memory_status.h"
#include "platform/notifier.h"
#include "sampling/alarm_notices.h"
#include "sampling/disk_sampler.h"
#include "sampling/memory_watch.h"
#include "sampling/query_pool.h"
#include "sampling/remote_disk_answers.h"
#include "settings/settings_snapshot.h"
#include "settings/settings_store.h"
#include "widgets/described.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>

class QAction;
class QLabel;

namespace vistrel {

class DriveRow;
class GaugeBar;
class OuterFrame;
class SampleTimer;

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

class MainWindow final : public QMainWindow, public SettingsTarget {
    Q_OBJECT
public:
    static constexpr int kRows = kDriveRowCount;
    // Design size, outer frame, in twips.
    static constexpr double kDesignWidth = 5670;
    static constexpr double kDesignHeight = 5355;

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
    void saveWaits(const std::string& path);

    // For an end request that the window's thread does not take or does not finish (it is held
    // in a call to a frozen display): saves the settings from the snapshot, on the caller's
    // thread, unless the close's own save has run or runs (it is waited for, and what it came
    // to is given). Failed where the save failed (stderr says why); NotLoaded before the load.
    static EndSave saveUnanswered();

    // The full path of the settings file, fixed by the load.
    const std::string& settingsFilePath() const { return m_settingsPath; }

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
    void showMemoryTotals();
    void showMemorySample();

    // The window's place and size, outer frame, in twips.
    OuterFrame& frame() const { return *m_frame; }
    // The stretched gauges and sliders follow the window's width.
    void applyResizeRule();
    // Keeps the window above ordinary windows, or stacks it like one again.
    void setAlwaysOnTop(bool on);
    QAction* onTopItem() const { return m_onTopItem; }

    GaugeBar* loadBar() const { return m_loadBar; }
    GaugeBar* physicalBar() const { return m_physicalBar; }
    GaugeBar* virtualBar() const { return m_virtualBar; }
    QLabel* physicalTotalLabel() const { return m_physicalTotalLabel; }
    QLabel* virtualTotalLabel() const { return m_virtualTotalLabel; }
    SampleTimer& memoryTimer() const { return *m_memoryTimer; }
    SampleTimer& diskTimer() const { return *m_diskTimer; }
    // Drive row 1 to 4, as the settings number them.
    DriveRow& row(int number) const;

    // The Sample Rates and About dialogs: each exists at most once; choosing its item while it
    // is open brings it to the front. Both close together with the main window.
    void showSampleRates();
    void showAbout();
    QWidget* sampleRatesDialog() const { return m_sampleRatesDialog; }
    QWidget* aboutDialog() const { return m_aboutDialog; }

    // The settings live in the controls; the load and the save go through these.
    void selectDrive(int row, const std::string& text) override;
    void setThreshold(int row, std::int64_t bytes) override;
    void setWindowHeight(float twips) override;
    void setWindowWidth(float twips) override;
    void setBeepBox(int row, std::int16_t value) override;
    void setMemoryInterval(std::int32_t ms) override;
    void setDiskInterval(std::int32_t ms) override;
    std::string driveText(int row) const override;
    std::int64_t threshold(int row) const override;
    float windowHeight() const override;
    float windowWidth() const override;
    std::int16_t beepBox(int row) const override;
    std::int32_t memoryInterval() const override;
    std::int32_t diskInterval() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildMemoryArea(QWidget* client);
    void buildDriveRows(QWidget* client);
    void buildMenus();
    void buildTabOrder();
    // Asks the disk sampler for the rows as they are (a refresh or a tick), shows the updates
    // and sounds the beeps, row by row in order.
    RowUpdates showDriveRows(const RowUpdates& (DiskSampler::*operation)(const RowInputs&));
    void closeDialogs();
    void keepRowsWhole();
    // The unload's save, once: at the close, or when an error ends the program. At the close
    // the window has left the screen, and the save runs off the window's thread, the events
    // going on meanwhile: a save that waits for another program's holds up nothing the user
    // sees, and its notice can show.
    enum class Unload { Here, OffThread };
    void unload(Unload how = Unload::Here);
    // The close's save on a thread of its own, from plain values read here, while a local
    // event loop answers the window's events; `done` is told on that thread how it ended.
    void saveOffThread(const std::function<void(bool saved)>& done);
    // The settings as plain values, kept up to date as the controls change, for the save at
    // the end of a program whose display connection broke (the toolkit ends the program
    // then, and nothing of it may be used any more).
    void snapshotDrives();
    void snapshotSettings();
    void saveOnExit();
    void forgetAtExit();
    void saveAtExit();
    static void saveAtExitHook();
    // The snapshot's save, for the exit hook and saveUnanswered; false where it failed.
    bool saveSnapshot();
    // The unload's save from the controls, once, unless the snapshot's was made at the end
    // already: where `how` says OffThread, on a thread of its own while the
    // window's thread answers its events; not where an end request saved from the snapshot.
    void saveAtTheClose(Unload how);

    MainWindowServices m_services;
    DiskSampler m_disks;
    AlarmNotices m_notices;
    std::string m_groupSeparator;
    std::string m_settingsPath;
    std::string m_settingsDirectory; // empty: the current directory
    bool m_loading = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_savingOffThread = false;
    std::thread m_saver; // the close's save; the exit hook waits for it
    std::unique_ptr<UserMessages> m_messages;
    // The rates that ran when the unload stopped the timers.
    std::int32_t m_memoryRateAtEnd = 0;
    std::int32_t m_diskRateAtEnd = 0;
    SampleTimer* m_driveWatch = nullptr;
    SettingsSnapshot m_snapshot;
    bool m_savedFromSnapshot = false; // by the exit hook or saveUnanswered, under their lock
    std::atomic<bool> m_sampleRatesOpen{false}; // read by the exit hook and saveUnanswered
    std::string m_systemDrive;
    QPointer<QWidget> m_sampleRatesDialog;
    QPointer<QWidget> m_aboutDialog;
    OuterFrame* m_frame = nullptr;

    GaugeBar* m_loadBar = nullptr;
    GaugeBar* m_physicalBar = nullptr;
    GaugeBar* m_virtualBar = nullptr;
    QLabel* m_physicalTotalLabel = nullptr;
    QLabel* m_virtualTotalLabel = nullptr;
    SampleStamp m_memorySampled; // the gauges' last sample, which their words name when paused
    std::array<DriveRow*, kRows> m_rows{};
    SampleTimer* m_memoryTimer = nullptr;
    // Paces Timer1 from a thread of its own: the window hears of the memory only when it moved.
    // A member, so it ends before the timers, which are children, go.
    std::unique_ptr<MemoryWatch> m_memoryWatch;
    SampleTimer* m_diskTimer = nullptr;
    QAction* m_onTopItem = nullptr;
};

} // namespace vistrel
