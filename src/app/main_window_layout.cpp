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
