#include "dialogs/sample_rates_dialog.h"

#include "sampling/rate_lines.h"
#include "settings/settings_store.h"
#include "widgets/command_button.h"
#include "widgets/design_font.h"
#include "widgets/error_guard.h"
#include "widgets/outer_frame.h"
#include "widgets/sample_timer.h"
#include "widgets/twips.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <utility>

namespace vistrel {
namespace {

constexpr int kMaxMemoryRate = 3000; // ms
constexpr int kMaxDiskRate = 10;     // s

QLabel* rateLine(QWidget* parent, const char* name, double top) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(designFont(true));
    // Wider than the client area: centred in its own width, cut off at the window's edge.
    l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    place(l, 0, top, 6135, 255);
    return l;
}

QSlider* rateSlider(QWidget* parent, const char* name, const QString& says, int max, int tick,
                    int pageStep, double top) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QLatin1String(name));
    s->setAccessibleName(says); // its value is the interval in that unit
    s->setRange(0, max);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(tick);
    s->setSingleStep(1);
    s->setPageStep(pageStep);
    s->setFocusPolicy(Qt::StrongFocus);
    place(s, 0, top, 6015, 255);
    return s;
}

struct ScaleLabel {
    const char* name;
    const char* text;
    double left;
    double width;
};

// Each near the tick it names; the left edges are those of the design, not evenly spaced.
// Arial 8.25 as the main window's plain labels: "1000" then fits its narrow label.
void scale(QWidget* parent, double top, std::initializer_list<ScaleLabel> labels) {
    for (const ScaleLabel& s : labels) {
        auto* l = new QLabel(QLatin1String(s.text), parent);
        l->setObjectName(QLatin1String(s.name));
        l->setFont(designFont(false));
        place(l, s.left, top, s.width, 255);
    }
}

} // namespace

SampleRatesDialog::SampleRatesDialog(SampleTimer& memoryTimer, SampleTimer& diskTimer,
                                     std::string settingsPath, QWidget* parent)
    : DialogWindow(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint),
      m_memoryTimer(&memoryTimer), m_diskTimer(&diskTimer),
      m_settingsPath(std::move(settingsPath)) {
    setObjectName("Samples");
    setWindowTitle(QStringLiteral("Sample Rates"));
    // An empty icon of its own, so it does not show the main window's.
    setWindowIcon(QIcon());

    m_memoryRateLine = rateLine(this, "Label10", 120);
    m_memoryRateSlider =
        rateSlider(this, "Slider1", QStringLiteral("Memory sample interval, milliseconds"),
                   kMaxMemoryRate, 500, 25, 360);
    scale(this, 720,
          {{"Label9", "0", 60, 135},
           {"Label3", "500", 960, 375},
           {"Label4", "1000", 1875, 375},
           {"Label5", "1500", 2760, 495},
           {"Label6", "2000", 3720, 495},
           {"Label7", "2500", 4800, 495},
           {"Label8", "3000", 5640, 375}});
    m_diskRateLine = rateLine(this, "Label2", 1080);
    m_diskRateSlider = rateSlider(this, "Slider2", QStringLiteral("Disk sample interval, seconds"),
                                  kMaxDiskRate, 1, 1, 1320);
    scale(this, 1680,
          {{"Label1", "0", 60, 135},
           {"Label11", "1", 645, 135},
           {"Label12", "2", 1215, 135},
           {"Label13", "3", 1800, 135},
           {"Label14", "4", 2355, 135},
           {"Label15", "5", 2955, 135},
           {"Label16", "6", 3555, 255},
           {"Label17", "7", 4110, 135},
           {"Label18", "8", 4695, 135},
           {"Label19", "9", 5265, 135},
           {"Label20", "10", 5805, 255}});

    m_exitButton = new CommandButton(QStringLiteral("Exit"), this);
    m_exitButton->setObjectName("Command1");
    m_exitButton->setFont(designFont(true));
    place(m_exitButton, 2520, 2040, 1215, 375);

    setTabOrder(m_memoryRateSlider, m_diskRateSlider);
    setTabOrder(m_diskRateSlider, m_exitButton);
    m_memoryRateSlider->setFocus();

    // valueChanged comes while the thumb is dragged too, so the rate follows the thumb.
    connect(m_memoryRateSlider, &QSlider::valueChanged, this,
            [this](int v) { guarded([this, v] { memoryRateMoved(v); }); });
    connect(m_diskRateSlider, &QSlider::valueChanged, this,
            [this](int v) { guarded([this, v] { diskRateMoved(v); }); });
    connect(m_exitButton, &QPushButton::clicked, this, &QWidget::close);

    m_frame = new OuterFrame(*this);
    // The design size is the client area's: as an outer size, today's captions would cut the
    // Exit button off at the bottom. The place is the outer corner's.
    setFixedSize(twipsToPixels(kWidth), twipsToPixels(kHeight));
}

SampleRatesDialog::~SampleRatesDialog() = default;

void SampleRatesDialog::load() {
    m_frame->moveTo(kLeft, kTop);
    {
        // The timers already run at these rates: the main window read the same records.
        const QSignalBlocker block1(m_memoryRateSlider);
        const QSignalBlocker block2(m_diskRateSlider);
        const StoredRates stored = loadSampleRates(m_settingsPath);
        m_memoryRateSlider->setValue(storedRate(stored.memory, 0, m_memoryRateSlider->maximum()));
        m_diskRateSlider->setValue(storedRate(stored.disk, 0, m_diskRateSlider->maximum()));
    }
    // What the close stores until a slider moves: the rates that run, which the sliders may not
    // be able to show (a rate beyond their range, a fraction of a second). Taken now, so the
    // close stores them whatever stopped the timers since (the main window's end does).
    m_memoryRate = m_memoryTimer ? m_memoryTimer->interval() : m_memoryRateSlider->value();
    m_diskRate = m_diskTimer ? m_diskTimer->interval() : m_diskRateSlider->value() * 1000;
    // The lines say those rates, not the sliders' nearest positions.
    m_memoryRateLine->setText(QString::fromStdString(memoryLine(m_memoryRate)));
    m_diskRateLine->setText(QString::fromStdString(diskLine(m_diskRate)));
}

void SampleRatesDialog::memoryRateMoved(int ms) {
    m_memoryRate = ms;
    m_memoryRateLine->setText(QString::fromStdString(memoryLine(ms)));
    if (m_memoryTimer) {
        m_memoryTimer->setInterval(ms);
    }
}

void SampleRatesDialog::diskRateMoved(int seconds) {
    m_diskRate = seconds * 1000;
    m_diskRateLine->setText(QString::fromStdString(diskLine(m_diskRate)));
    if (m_diskTimer) {
        m_diskTimer->setInterval(seconds * 1000);
    }
}

void SampleRatesDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    guarded([this] { save(); });
}

void SampleRatesDialog::save() {
    saveSampleRates(m_settingsPath, m_memoryRate, m_diskRate);
}

} // namespace vistrel
