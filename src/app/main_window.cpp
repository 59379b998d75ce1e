#include "app/main_window.h"

#include "app/window_layout.h"
#include "platform/host.h"
#include "sampling/memory_gauges.h"
#include "settings/settings_path.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/error_guard.h"
#include "widgets/gauge_bar.h"
#include "widgets/memory_area.h"
#include "widgets/outer_frame.h"
#include "widgets/resources.h"
#include "widgets/sample_timer.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QLocale>
#include <QWindow>

#include <exception>
#include <stdexcept>

namespace vistrel {

void keepOnTop(QWidget& window, bool on) {
    // Change the hint in place: setWindowFlag() followed by show() would destroy and recreate
    // the native window, and with it lose its place. Where the platform cannot raise the
    // window, the item's check mark has still flipped and the window stays as it is.
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    window.overrideWindowFlags(flags);
    if (QWindow* handle = window.windowHandle()) {
        handle->setFlags(flags);
    }
}

MainWindow::MainWindow(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_services(services),
      m_disks(services.remoteAnswers != nullptr ? static_cast<DiskAnswers&>(*services.remoteAnswers)
                                                : services.queries,
              host::pathSeparator(), QLocale().groupSeparator().toStdString()),
      m_notices(services.notifier, QLocale().decimalPoint().toStdString()),
      m_groupSeparator(QLocale().groupSeparator().toStdString()),
      m_messages(makeUserMessages(services.notifier, *this)),
      m_settings(*this, services.catalog, *m_messages), m_save(m_settings, *m_messages, *this) {
    initResources();
    setObjectName("MainWindow");
    setWindowTitle(QStringLiteral("Vistrel"));
    QIcon icon;
    for (const char* size : {"16", "32", "48"}) {
        icon.addFile(QStringLiteral(":/icons/vistrel-%1.png").arg(QLatin1String(size)));
    }
    setWindowIcon(icon);

    auto* client = new QWidget(this);
    client->setObjectName("client");
    setCentralWidget(client);
    m_memory = new MemoryArea(*client, this);
    m_drives = new DriveArea(
        *client, m_groupSeparator,
        [this] { return m_diskTimer != nullptr && m_diskTimer->interval() == 0; }, this);
    m_menus = buildMenus(*menuBar());
    connect(m_menus.exit, &QAction::triggered, this, &QWidget::close);
    connect(m_menus.sampleRates, &QAction::triggered, this,
            [this] { guarded([this] { showSampleRates(); }); });
    connect(m_menus.about, &QAction::triggered, this, [this] { guarded([this] { showAbout(); }); });

    m_memoryTimer = new SampleTimer(this);
    m_memoryTimer->setObjectName("Timer1");
    m_memoryWatch = std::make_unique<MemoryWatch>(m_services.memory,
                                                  [timer = m_memoryTimer] { timer->tickSoon(); });
    m_memoryTimer->setPacer([this](int ms) { m_memoryWatch->setInterval(ms); });
    m_memory->setPausedWhen([this] { return m_memoryTimer->interval() == 0; });
    m_memory->setLastReading(
        [this] { return m_memoryWatch ? m_memoryWatch->lastReading() : std::nullopt; });
    m_diskTimer = new SampleTimer(this);
    m_diskTimer->setObjectName("Timer2");
    connect(m_memoryTimer, &SampleTimer::tick, this,
            [this] { guarded([this] { showMemorySample(); }); });
    connect(m_diskTimer, &SampleTimer::tick, this, [this] { guarded([this] { sampleDisks(); }); });
    connect(m_drives, &DriveArea::driveChanged, this, [this] {
        // Selections made by the load itself are followed by one refresh at its end.
        if (!m_loading) {
            guarded([this] { refreshDriveRows(); });
        }
        guarded([this] { m_save.snapshotDrives(); });
    });
    connect(m_drives, &DriveArea::controlChanged, this, [this] { m_save.snapshotSettings(); });
    for (SampleTimer* timer : {m_memoryTimer, m_diskTimer}) {
        connect(timer, &SampleTimer::intervalChanged, this, [this] { m_save.snapshotSettings(); });
    }
    // Drives come and go (a stick plugged in, a share mounted); the check costs one poll().
    m_driveWatch = new SampleTimer(this);
    m_driveWatch->setObjectName("DriveWatch");
    connect(m_driveWatch, &SampleTimer::tick, this, [this] {
        guarded([this] { updateDriveLists(); });
        m_save.snapshotSettings();
    });

    connect(m_menus.onTop, &QAction::toggled, this,
            [this](bool on) { guarded([this, on] { setAlwaysOnTop(on); }); });

    m_layout = std::make_unique<WindowLayout>(*this, *m_memory, *m_drives);
}

MainWindow::~MainWindow() {
    errors::setLastStep(nullptr);
    m_save.forgetAtEnd();
    // A dialog still open goes with the window's widgets, after this body: it must not call
    // back into the window then.
    if (m_sampleRatesDialog != nullptr) {
        m_sampleRatesDialog->disconnect(this);
    }
}

void MainWindow::load() {
    // The catalog is read once for all four lists.
    const std::vector<std::string> drives = m_services.catalog.entries(m_services.queries);
    for (DriveRow* row : m_drives->rows()) {
        row->driveList()->setEntries(drives);
    }
    m_loading = true;
    // Without a current directory there is no file to load or to reset: that ends start-up,
    // naming why.
    std::string directory = m_settingsDirectory;
    try {
        if (directory.empty()) {
            directory = host::currentDirectory();
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Cannot find the settings file: ") + e.what());
    }
    m_save.setPath(settingsPath(directory, host::pathSeparator()));
    m_settings.load(m_save.path(), directory);
    m_loading = false;
    m_layout->keepRowsWhole();
    // The centring stands for the design size; the stored size may take the frame off the
    // screen, or be larger than the screen: for this run the window is no larger than the
    // screen's free area, and on it.
    fitOnScreen(*this, frame());
    refreshDriveRows();
    showMemoryTotals();
    setEnabled(true);
    m_driveWatch->setInterval(2000);
    m_loaded = true;
    // An error elsewhere that ends the program does not lose the window's settings.
    errors::setLastStep([this] { unload(); });
    // Nor does the end of the display connection, on which the toolkit calls exit().
    m_save.saveAtEnd(host::systemDrive(), [this] {
        if (m_unloaded) {
            return false;
        }
        m_memoryWatch->halt(); // its thread would post ticks to a toolkit being torn down
        m_unloaded = true;
        return true;
    });
}

void MainWindow::showMemoryTotals() {
    m_memory->showTotals(takeMemoryTotals(*m_memoryWatch));
}

void MainWindow::showMemorySample() {
    m_memory->apply(sampleMemory(*m_memoryWatch, m_memory->physicalBar()->max(),
                                 m_memory->virtualBar()->max()));
}

OuterFrame& MainWindow::frame() const {
    return m_layout->frame();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (m_layout) {
        m_layout->applyResizeRule();
    }
    m_save.snapshotSettings();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    m_save.snapshotSettings(); // the frame's margins become known here
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The window has no maximise button, but some window managers offer maximising all the
    // same (a double click on the caption); undo it so the design layout stays as it is.
    if (event->type() == QEvent::WindowStateChange &&
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    }
}

void MainWindow::setAlwaysOnTop(bool on) {
    keepOnTop(*this, on);
    // About is a window of its own: opened from an always-on-top window it must not open, or
    // stay, underneath it. Sample Rates belongs to this window and stays above it anyway.
    if (m_aboutDialog != nullptr) {
        keepOnTop(*m_aboutDialog, on);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing is never refused. The settings are written once, however the window closes.
    event->accept();
    hide(); // at once: the save may wait for another program's
    guarded([this] { unload(Unload::OffThread); });
    closeDialogs();
}

void MainWindow::unload(Unload how) {
    if (m_unloaded || !m_loaded) {
        return;
    }
    m_unloaded = true;
    errors::setLastStep(nullptr);
    m_settings.keepRatesAtEnd();
    m_memoryTimer->setInterval(0);
    m_diskTimer->setInterval(0);
    m_driveWatch->setInterval(0);
    m_save.saveAtTheClose(how == Unload::OffThread);
}

void MainWindow::tellHostsProblems(const std::vector<std::string>& problems) {
    if (!problems.empty()) {
        m_messages->tell(UserMessages::Topic::Hosts, hostsMessage(problems));
    }
}

void MainWindow::saveNow() {
    if (m_unloaded || !m_loaded) {
        return;
    }
    guarded([this] { m_save.saveNow(); });
}

} // namespace vistrel
