// The main window's menu bar.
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

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    QAction* exitItem = bar->addAction(QStringLiteral("E&xit"));
    exitItem->setObjectName("ExitMenu");
    connect(exitItem, &QAction::triggered, this, &QWidget::close);
    // No item has a shortcut key, and no other key ends the program: Alt+X chooses Exit.

    QMenu* setup = bar->addMenu(QStringLiteral("&Setup"));
    setup->setObjectName("SetupMenu");
    setup->menuAction()->setObjectName("SetupMenu");
    m_onTopItem = setup->addAction(QStringLiteral("Always on top"));
    m_onTopItem->setObjectName("OnTop");
    m_onTopItem->setCheckable(true);
    QAction* separator = setup->addSeparator();
    separator->setObjectName("Nul1");
    QAction* sampleRates = setup->addAction(QStringLiteral("Sample Rates"));
    sampleRates->setObjectName("SampleRates");
    connect(sampleRates, &QAction::triggered, this,
            [this] { guarded([this] { showSampleRates(); }); });

    QAction* about = bar->addAction(QStringLiteral("&About"));
    about->setObjectName("AboutMenu");
    connect(about, &QAction::triggered, this, [this] { guarded([this] { showAbout(); }); });
}

} // namespace vistrel
