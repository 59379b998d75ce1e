#include "app/main_window.h"

#include "platform/host.h"
#include "sampling/memory_gauges.h"
#include "settings/message_text.h"
#include "settings/record_map.h"
#include "settings/settings_path.h"
#include "widgets/beep_box.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/error_guard.h"
#include "widgets/gauge_bar.h"
#include "widgets/outer_frame.h"
#include "widgets/placement.h"
#include "widgets/range_slider.h"
#include "widgets/resources.h"
#include "widgets/sample_timer.h"
#include "widgets/shown_log.h"
#include "widgets/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace vistrel {
namespace {

// A wait for another program's save is told on screen this long after the save said it waits
// (which it does after half a second): an ordinary save of the other program is done by then.
constexpr auto kWaitToldAfter = std::chrono::milliseconds(1000);

// The memory totals are in the desktop's font: a large one would cut off their " k". The
// label widens to the right, where nothing else stands; it never gets narrower than designed.
void fitToText(QLabel& label) {
    const int wanted = label.sizeHint().width();
    if (wanted > label.width()) {
        label.resize(wanted, label.height());
    }
}

} // namespace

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
      m_messages(makeUserMessages(services.notifier, *this)) {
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
    buildMemoryArea(client);
    buildDriveRows(client);
    buildMenus();
    buildTabOrder();

    m_memoryTimer = new SampleTimer(this);
    m_memoryTimer->setObjectName("Timer1");
    m_memoryWatch = std::make_unique<MemoryWatch>(m_services.memory,
                                                  [timer = m_memoryTimer] { timer->tickSoon(); });
    m_memoryTimer->setPacer([this](int ms) { m_memoryWatch->setInterval(ms); });
    m_diskTimer = new SampleTimer(this);
    m_diskTimer->setObjectName("Timer2");
    connect(m_memoryTimer, &SampleTimer::tick, this,
            [this] { guarded([this] { showMemorySample(); }); });
    connect(m_diskTimer, &SampleTimer::tick, this, [this] { guarded([this] { sampleDisks(); }); });
    for (DriveRow* row : m_rows) {
        connect(row, &DriveRow::driveChanged, this, [this] {
            // Selections made by the load itself are followed by one refresh at its end.
            if (!m_loading) {
                guarded([this] { refreshDriveRows(); });
            }
            if (m_loaded && !m_unloaded) {
                guarded([this] { snapshotDrives(); });
            }
        });
        connect(row->thresholdSlider(), &RangeSlider::thresholdMoved, this,
                [this] { snapshotSettings(); });
        connect(row->beepBox(), &QCheckBox::stateChanged, this, [this] { snapshotSettings(); });
    }
    for (SampleTimer* timer : {m_memoryTimer, m_diskTimer}) {
        connect(timer, &SampleTimer::intervalChanged, this, [this] { snapshotSettings(); });
    }
    // Drives come and go (a stick plugged in, a share mounted); the check costs one poll().
    m_driveWatch = new SampleTimer(this);
    m_driveWatch->setObjectName("DriveWatch");
    connect(m_driveWatch, &SampleTimer::tick, this, [this] {
        guarded([this] { updateDriveLists(); });
        snapshotSettings();
    });

    connect(m_onTopItem, &QAction::toggled, this,
            [this](bool on) { guarded([this, on] { setAlwaysOnTop(on); }); });

    m_frame = new OuterFrame(*this);
    setMinimumWidth(twipsToPixels(kMinimumWindowWidth));
    m_frame->setOuterSize(kDesignWidth, kDesignHeight);
}

MainWindow::~MainWindow() {
    errors::setLastStep(nullptr);
    forgetAtExit();
    // A dialog still open goes with the window's widgets, after this body: it must not call
    // back into the window then.
    if (m_sampleRatesDialog != nullptr) {
        m_sampleRatesDialog->disconnect(this);
    }
}

void MainWindow::load() {
    // The catalog is read once for all four lists.
    const std::vector<std::string> drives = m_services.catalog.entries(m_services.queries);
    for (DriveRow* row : m_rows) {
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
    m_settingsPath = settingsPath(directory, host::pathSeparator());
    try {
        centreWindow(*this, *m_frame, kDesignWidth, kDesignHeight);
        loadSettings(m_settingsPath, host::systemDrive(), *this);
    } catch (const std::exception& e) {
        const std::string cause = e.what();
        // Not caught here: an error while writing or loading the defaults ends start-up, and
        // then nothing was reset.
        const std::string kept = recoverSettings(m_settingsPath, host::systemDrive(), *this);
        std::fprintf(stderr, "vistrel: settings reset to their defaults: %s\n", cause.c_str());
        if (!kept.empty()) {
            std::fprintf(stderr, "vistrel: the settings file's former bytes are kept in %s\n",
                         quotedText(kept).c_str());
        }
        m_messages->tell(UserMessages::Topic::Reset, resetMessage(cause, kept, directory));
    }
    m_loading = false;
    keepRowsWhole();
    // The centring stands for the design size; the stored size may take the frame off the
    // screen, or be larger than the screen: for this run the window is no larger than the
    // screen's free area, and on it.
    fitOnScreen(*this, *m_frame);
    refreshDriveRows();
    showMemoryTotals();
    setEnabled(true);
    m_driveWatch->setInterval(2000);
    m_loaded = true;
    // An error elsewhere that ends the program does not lose the window's settings.
    errors::setLastStep([this] { unload(); });
    // Nor does the end of the display connection, on which the toolkit calls exit().
    m_systemDrive = host::systemDrive();
    snapshotDrives();
    snapshotSettings();
    saveOnExit();
}

namespace {

void showTotal(GaugeBar* bar, QLabel* caption, std::int64_t total) {
    bar->setMax(total);
    caption->setText(QString::fromStdString(memoryTotalCaption(total)));
    fitToText(*caption);
}

} // namespace

void MainWindow::keepRowsWhole() {
    // A large desktop font needs larger drive lists: the rows make room for them.
    QSize room(0, 0);
    for (const DriveRow* row : m_rows) {
        room = room.expandedTo(row->driveList()->roomForFont(DriveList::designSize()));
    }
    if (!room.isNull()) {
        for (DriveRow* row : m_rows) {
            row->layOut(room);
        }
        applyResizeRule();
    }
    // A window at least as large as the default shows all four rows whole. Where the desktop's
    // font or scaling makes the menu bar or the rows taller, it grows at start rather than cut
    // off the last row; a smaller stored size is the user's choice and stays. No minimum: the
    // user may make it smaller again.
    const QRect content = centralWidget()->childrenRect();
    QSize floor(0, 0);
    if (windowHeight() >= records::kDefaultHeight) {
        int menu = menuBar()->heightForWidth(width());
        if (menu < 0) {
            menu = menuBar()->sizeHint().height();
        }
        floor.setHeight(menu + content.bottom() + 1);
    }
    if (!room.isNull() && windowWidth() >= records::kDefaultWidth) {
        floor.setWidth(content.right() + 1);
    }
    m_frame->setStartFloor(floor);
}

void MainWindow::showMemoryTotals() {
    const MemoryTotals totals = takeMemoryTotals(*m_memoryWatch);
    if (totals.physKnown) {
        showTotal(m_physicalBar, m_physicalTotalLabel, totals.physTotal);
    }
    if (totals.pageFileKnown) {
        showTotal(m_virtualBar, m_virtualTotalLabel, totals.pageFileTotal);
    }
}

void MainWindow::showMemorySample() {
    const MemoryReading r = sampleMemory(*m_memoryWatch, m_physicalBar->max(), m_virtualBar->max());
    if (r.newPhysTotal) {
        showTotal(m_physicalBar, m_physicalTotalLabel, *r.newPhysTotal);
    }
    if (r.newPageFileTotal) {
        showTotal(m_virtualBar, m_virtualTotalLabel, *r.newPageFileTotal);
    }
    if (r.physKnown) {
        m_physicalBar->setGaugeValue(r.physInUse);
    }
    if (r.pageFileKnown) {
        m_virtualBar->setGaugeValue(r.pageFileInUse);
    }
    if (r.loadKnown) {
        m_loadBar->setGaugeValue(r.load);
    }
    m_memorySampled.stamp();
    qCInfo(shownLog).nospace() << "memory\t" << m_loadBar->gaugeValue() << '\t'
                               << m_physicalBar->gaugeValue() << '\t' << m_physicalBar->max()
                               << '\t' << m_virtualBar->gaugeValue() << '\t' << m_virtualBar->max();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    applyResizeRule();
    snapshotSettings();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    snapshotSettings(); // the frame's margins become known here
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

void MainWindow::applyResizeRule() {
    // The outer width less 350 twips, read afresh from the window; heights and left edges stay.
    const int width = twipsToPixels(stretchedWidth(m_frame ? m_frame->outerWidth() : 0));
    for (GaugeBar* bar : {m_virtualBar, m_physicalBar, m_loadBar}) {
        bar->resize(width, bar->height());
    }
    for (DriveRow* row : m_rows) {
        row->stretchTo(width);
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

void MainWindow::unload(Unload how) {
    if (m_unloaded || !m_loaded) {
        return;
    }
    m_unloaded = true;
    errors::setLastStep(nullptr);
    m_memoryRateAtEnd = m_memoryTimer->interval();
    m_diskRateAtEnd = m_diskTimer->interval();
    m_memoryTimer->setInterval(0);
    m_diskTimer->setInterval(0);
    m_driveWatch->setInterval(0);
    saveAtTheClose(how);
}

} // namespace vistrel
