// The main window's memory area, drive rows and menus at their design places, sizes and fonts (all
// in twips).
#include "app/main_window.h"

#include "sampling/usage_text.h"
#include "widgets/beep_box.h"
#include "widgets/design_font.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/error_guard.h"
#include "widgets/gauge_bar.h"
#include "widgets/range_slider.h"
#include "widgets/sample_timer.h"
#include "widgets/twips.h"

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>

namespace vistrel {
namespace {

// The parent passed in owns the label through Qt's object tree, so callers may drop the pointer.
// Position and size are left to the caller's place().
QLabel* label(QWidget* parent, const QString& name, const QString& text, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(designFont(bold));
    return l;
}

// Left edge, width and height are fixed here so the three bars line up; callers differ in top and
// maximum only.
GaugeBar* memoryBar(QWidget* parent, const QString& name, const QString& accessibleName,
                    std::int64_t max, double top) {
    auto* bar = new GaugeBar(parent);
    bar->setObjectName(name);
    bar->setAccessibleName(accessibleName);
    bar->setMax(max);
    place(bar, 120, top, 5175, 225);
    return bar;
}

} // namespace

void MainWindow::buildMemoryArea(QWidget* client) {
    place(label(client, "Label3", "Percent Total Memory Load", true), 120, 0, 2415, 255);
    m_loadBar = memoryBar(client, "mLoad", "Percent Total Memory Load", 100, 240);

    place(label(client, "Label1", "Percent Physical Memory Used", true), 120, 480, 2655, 195);
    place(label(client, "Label4", "of", false), 2760, 480, 255, 255);
    m_physicalTotalLabel = new QLabel(client);
    m_physicalTotalLabel->setObjectName("Label6");
    place(m_physicalTotalLabel, 3000, 480, 1575, 255);
    // This maximum is what the bar starts with. Its describer reads max() each time it is asked,
    // so a later setMax() shows in the words as well.
    m_physicalBar = memoryBar(client, "pmemory", "Percent Physical Memory Used", 16000000, 720);

    place(label(client, "Label2", "Percent Virtual Memory Used", true), 120, 960, 2535, 255);
    place(label(client, "Label5", "of", false), 2760, 960, 255, 255);
    m_virtualTotalLabel = new QLabel(client);
    m_virtualTotalLabel->setObjectName("Label7");
    place(m_virtualTotalLabel, 3000, 960, 1575, 255);
    m_virtualBar = memoryBar(client, "vmemory", "Percent Virtual Memory Used", 100, 1200);

    // The bars carry no text; asked, they say their figures, and while the memory rate is 0
    // that they are not being sampled.
    const auto paused = [this] {
        // The timer pointer starts out null, so a bar asked for its words before the timer exists
        // counts as running, not paused.
        return m_memoryTimer != nullptr && m_memoryTimer->interval() == 0;
    };
    // The window hears only of readings that moved a figure; the others confirm what it shows.
    const auto sampled = [this]() -> const SampleStamp& {
        // Moves the stamp on to the watch's last reading before it is described. Without this, a
        // steady memory load would be reported with the time of the last change instead of the
        // last look.
        if (m_memoryWatch) {
            m_memorySampled.confirm(m_memoryWatch->lastReading());
        }
        return m_memorySampled;
    };
    // The describer runs long after this function has returned, so the helper lambdas and the bar
    // pointer are captured by value; a reference to these locals would dangle.
    m_loadBar->setDescriber([paused, sampled, bar = m_loadBar] {
        return sampled().describe(paused(), describeLoad(bar->gaugeValue()));
    });
    // Value, maximum and decimal point are fetched inside the inner lambda, when the words are
    // wanted, not when the describer is set.
    const auto describeAs = [paused, sampled](GaugeBar* bar, MemoryKind kind) {
        bar->setDescriber([paused, sampled, bar, kind] {
            return sampled().describe(paused(),
                                      describeMemory(kind, bar->gaugeValue(), bar->max(),
                                                     QLocale().decimalPoint().toStdString()));
        });
    };
    describeAs(m_physicalBar, MemoryKind::Physical);
    describeAs(m_virtualBar, MemoryKind::Virtual);
}

// Fills m_rows, whose pointers are null until then, so it has to run before anything that walks
// the rows, such as buildTabOrder().
void MainWindow::buildDriveRows(QWidget* client) {
    const QPixmap speaker(QStringLiteral(":/icons/speaker-32.png"));
    int number = 1;
    // The loop variable is a reference to the array's own pointer, so the assignment stores the
    // new row. Numbers start at 1: m_rows[0] holds row 1, which is how row() looks it up.
    for (DriveRow*& row : m_rows) {
        row = new DriveRow(number++, *client, speaker, m_groupSeparator, this);
        row->setPausedWhen(
            [this] { return m_diskTimer != nullptr && m_diskTimer->interval() == 0; });
    }
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    QAction* exitItem = bar->addAction(QStringLiteral("E&xit"));
    exitItem->setObjectName("ExitMenu");
    // Exit takes the same way out as the window's close button, through closeEvent().
    connect(exitItem, &QAction::triggered, this, &QWidget::close);
    // No item has a shortcut key, and no other key ends the program: Alt+X chooses Exit.

    QMenu* setup = bar->addMenu(QStringLiteral("&Setup"));
    setup->setObjectName("SetupMenu");
    // The entry in the menu bar is an object separate from the menu, so it needs the name set on
    // it too.
    setup->menuAction()->setObjectName("SetupMenu");
    // Kept in a member because showAbout() reads its check mark to stack the About window the same
    // way.
    m_onTopItem = setup->addAction(QStringLiteral("Always on top"));
    m_onTopItem->setObjectName("OnTop");
    m_onTopItem->setCheckable(true);
    QAction* separator = setup->addSeparator();
    separator->setObjectName("Nul1");
    QAction* sampleRates = setup->addAction(QStringLiteral("Sample Rates"));
    sampleRates->setObjectName("SampleRates");
    // Opening the dialog loads its settings, which can throw, and Qt does not support an exception
    // leaving a slot; hence the guard around the call.
    connect(sampleRates, &QAction::triggered, this,
            [this] { guarded([this] { showSampleRates(); }); });

    QAction* about = bar->addAction(QStringLiteral("&About"));
    about->setObjectName("AboutMenu");
    connect(about, &QAction::triggered, this, [this] { guarded([this] { showAbout(); }); });
}

// Chains the controls by kind, not by row: the drive lists of rows 1 to 4, then their sliders,
// then their beep boxes. The rows must exist already, since each pointer is followed.
void MainWindow::buildTabOrder() {
    // The focus order of the design; labels and bars take no focus.
    QWidget* previous = nullptr;
    // setTabOrder() puts its second widget right after its first, so the pairs have to be linked
    // front to back: list 1 to list 2, list 2 to list 3, and so on. The first widget has no
    // predecessor and is only remembered.
    const auto next = [&previous](QWidget* w) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, w);
        }
        previous = w;
    };
    for (const DriveRow* row : m_rows) {
        next(row->driveList());
    }
    for (const DriveRow* row : m_rows) {
        next(row->thresholdSlider());
    }
    for (const DriveRow* row : m_rows) {
        next(row->beepBox());
    }
}

} // namespace vistrel
