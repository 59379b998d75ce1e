// The controls of the main window at their design places, sizes and fonts (all in twips).
#include "app/main_window.h"

#include "widgets/beep_box.h"
#include "widgets/design_font.h"
#include "widgets/drive_list.h"
#include "widgets/error_guard.h"
#include "widgets/gauge_bar.h"
#include "widgets/range_slider.h"
#include "widgets/twips.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>

namespace vistrel {
namespace {

QLabel* label(QWidget* parent, const QString& name, const QString& text, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(designFont(bold));
    return l;
}

QString indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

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
    m_physicalBar = memoryBar(client, "pmemory", "Percent Physical Memory Used", 16000000, 720);

    place(label(client, "Label2", "Percent Virtual Memory Used", true), 120, 960, 2535, 255);
    place(label(client, "Label5", "of", false), 2760, 960, 255, 255);
    m_virtualTotalLabel = new QLabel(client);
    m_virtualTotalLabel->setObjectName("Label7");
    place(m_virtualTotalLabel, 3000, 960, 1575, 255);
    m_virtualBar = memoryBar(client, "vmemory", "Percent Virtual Memory Used", 100, 1200);
}

void MainWindow::buildDriveRows(QWidget* client) {
    const QPixmap speaker(QStringLiteral(":/icons/speaker-32.png"));
    for (int i = 1; i <= kRows; ++i) {
        DriveRowControls& r = m_rows[static_cast<std::size_t>(i - 1)];
        const double y = 1560 + 960 * (i - 1);
        const QString rowName = QStringLiteral("Drive %1").arg(i);

        r.drive = new DriveList(client);
        r.drive->setObjectName(indexed("Drive", i));
        r.drive->setAccessibleName(rowName);
        place(r.drive, 120, y, 1215, 315);

        // The total label overlaps the "of" label's box; it is made first so "of" stays on top.
        r.totalDiskSpace = label(client, indexed("TotalDiskSpace", i), "0", true);
        r.totalDiskSpace->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (i == 1) {
            place(r.totalDiskSpace, 3000, y, 1455, 255);
        } else {
            place(r.totalDiskSpace, 2640, y, 1815, 255);
        }

        r.availDiskSpace = label(client, indexed("AvailDiskSpace", i), "0", true);
        r.availDiskSpace->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        place(r.availDiskSpace, 1440, y, 1335, 255);

        r.of = label(client, indexed("Label8", i - 1), "of", true);
        place(r.of, 2880, y, 255, 255);

        r.check = new BeepBox(client);
        r.check->setObjectName(indexed("Check1", i));
        r.check->setAccessibleName(rowName + QStringLiteral(" beep"));
        r.check->setFont(designFont(true));
        place(r.check, 4920, y, 255, 255);

        r.picture = new QLabel(client);
        r.picture->setObjectName(indexed("Picture1", i - 1));
        r.picture->setPixmap(speaker);
        r.picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        place(r.picture, 5160, y - 120, 375, 495);

        r.slider = new RangeSlider(client);
        r.slider->setObjectName(indexed("Slider", i));
        r.slider->setAccessibleName(rowName + QStringLiteral(" alarm threshold"));
        place(r.slider, 120, y + 360, 5175, 255);

        r.bar = new GaugeBar(client);
        r.bar->setObjectName(indexed("BarDisk", i));
        r.bar->setAccessibleName(rowName + QStringLiteral(" space"));
        place(r.bar, 120, y + 600, 5175, 225);
    }
    // Row 1's figure is black by design; rows 2 to 4 keep the default text colour until the
    // first disk sample colours them.
    QPalette black = m_rows[0].availDiskSpace->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_rows[0].availDiskSpace->setPalette(black);
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    QAction* exitItem = bar->addAction(QStringLiteral("E&xit"));
    exitItem->setObjectName("ExitMenu");
    connect(exitItem, &QAction::triggered, this, &QWidget::close);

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

void MainWindow::buildTabOrder() {
    // The focus order of the design; labels and bars take no focus.
    QWidget* previous = m_rows[0].drive;
    const auto next = [&previous](QWidget* w) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    };
    for (int i = 1; i < kRows; ++i) {
        next(m_rows[static_cast<std::size_t>(i)].drive);
    }
    for (const DriveRowControls& r : m_rows) {
        next(r.slider);
    }
    for (const DriveRowControls& r : m_rows) {
        next(r.check);
    }
}

} // namespace vistrel
