#include "widgets/drive_row.h"

#include "sampling/alarm_cues.h"
#include "sampling/threshold_text.h"
#include "sampling/time_left_text.h"
#include "sampling/usage_text.h"
#include "widgets/accessibility.h"
#include "widgets/beep_box.h"
#include "widgets/design_font.h"
#include "widgets/drive_list.h"
#include "widgets/error_guard.h"
#include "widgets/figure_label.h"
#include "widgets/floating_tip.h"
#include "widgets/gauge_bar.h"
#include "widgets/range_slider.h"
#include "widgets/shown_log.h"
#include "widgets/twips.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QPixmap>

#include <utility>

namespace vistrel {
namespace {

// The project's own mark, made once: the style's standard warning icon is looked up in the
// desktop's icon themes, thousands of file probes for each row that shows it.
const QIcon& alarmMarkIcon() {
    static const QIcon icon = [] {
        QIcon made;
        made.addFile(QStringLiteral(":/icons/warning-16.png"));
        made.addFile(QStringLiteral(":/icons/warning-32.png"));
        return made;
    }();
    return icon;
}

// The rows' top edges, in twips of the client area.
constexpr double kFirstRowTop = 1560;
constexpr double kRowPitch = 960;

QString indexed(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

FigureLabel* figureLabel(QWidget& parent, const QString& name, const QString& text) {
    auto* l = new FigureLabel(text, &parent);
    l->setObjectName(name);
    l->setFont(designFont(true));
    return l;
}

Rgb rgbOf(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

// "Black" is the palette's text colour, so the figures read on a dark desktop too; "red" is
// the colour that reaches the text contrast on the window's background and stands apart from
// the normal figures.
void setFigureColour(QLabel* label, const QWidget& client, FigureColour colour) {
    if (colour == FigureColour::Black) {
        if (label->testAttribute(Qt::WA_SetPalette)) {
            label->setPalette(QPalette()); // back to the window's own colours
        }
        return;
    }
    // Each colour group its own: a window that is not active may have another background.
    const QPalette& palette = client.palette();
    const auto wanted = [&palette](QPalette::ColorGroup group) {
        const Rgb c = alarmColour(rgbOf(palette.color(group, QPalette::Window)),
                                  rgbOf(palette.color(group, QPalette::WindowText)));
        return QColor(c.red, c.green, c.blue);
    };
    const QColor active = wanted(QPalette::Active);
    const QColor inactive = wanted(QPalette::Inactive);
    if (label->testAttribute(Qt::WA_SetPalette) &&
        label->palette().color(QPalette::Active, QPalette::WindowText) == active &&
        label->palette().color(QPalette::Inactive, QPalette::WindowText) == inactive) {
        return; // unchanged: no repaint
    }
    QPalette p;
    p.setColor(QPalette::Active, QPalette::WindowText, active);
    p.setColor(QPalette::Inactive, QPalette::WindowText, inactive);
    label->setPalette(p);
}

} // namespace

DriveRow::DriveRow(int number, QWidget& client, const QPixmap& speaker, std::string groupSeparator,
                   QObject* parent)
    : QObject(parent), m_number(number), m_client(client),
      m_groupSeparator(std::move(groupSeparator)) {
    // The design names its lists, figures, boxes, sliders and bars 1 to 4, its "of" captions
    // and pictures 0 to 3.
    const QString rowName = QStringLiteral("Drive %1").arg(number);

    m_driveList = new DriveList(&client);
    m_driveList->setObjectName(indexed("Drive", number));
    m_driveList->setAccessibleName(rowName);

    // In reading order: the bytes in use, "of", the drive's size. The labels draw no
    // background, so where the total's box overlaps the "of" both stay visible.
    m_usedFigure = figureLabel(client, indexed("AvailDiskSpace", number), QStringLiteral("0"));
    m_usedFigure->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_ofCaption = figureLabel(client, indexed("Label8", number - 1), QStringLiteral("of"));

    m_totalFigure = figureLabel(client, indexed("TotalDiskSpace", number), QStringLiteral("0"));
    m_totalFigure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    nameFigures();

    // Shown while the row is in alarm, beside its figures: the alarm without its colour.
    m_alarmMark = new QLabel(&client);
    m_alarmMark->setObjectName(indexed("AlarmMark", number));
    m_alarmMark->setAccessibleName(rowName + QStringLiteral(" alarm"));
    m_alarmMark->setAccessibleDescription(
        QString::fromUtf8(kAlarmWording.data(), static_cast<int>(kAlarmWording.size())));
    m_alarmMark->setAlignment(Qt::AlignCenter);
    m_alarmMark->hide();

    m_beepBox = new BeepBox(&client);
    m_beepBox->setObjectName(indexed("Check1", number));
    m_beepBox->setAccessibleName(rowName + QStringLiteral(" beep"));
    m_beepBox->setFont(designFont(true));

    m_speakerPicture = new QLabel(&client);
    m_speakerPicture->setObjectName(indexed("Picture1", number - 1));
    m_speakerPicture->setPixmap(speaker);
    m_speakerPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_speakerPicture->setAccessibleName(rowName + QStringLiteral(" beep loudspeaker"));

    m_thresholdSlider = new RangeSlider(&client);
    m_thresholdSlider->setObjectName(indexed("Slider", number));
    m_thresholdSlider->setAccessibleName(rowName + QStringLiteral(" alarm threshold"));

    m_bar = new GaugeBar(&client);
    m_bar->setObjectName(indexed("BarDisk", number));
    m_bar->setAccessibleName(rowName + QStringLiteral(" space"));

    layOut(QSize(0, 0));

    // A new desktop palette chooses the red again.
    client.installEventFilter(this);

    // The figures and the bar say the same when asked.
    for (FigureLabel* figure : {m_usedFigure, m_totalFigure}) {
        figure->setDescriber([this] { return figuresDescription(); });
    }
    m_bar->setDescriber([this] { return figuresDescription(); });
    // The row as a screen reader reads it with its drive list, which has the focus: the alarm
    // first, then the figures.
    m_driveList->setDescriber([this] {
        const QString figures = figuresDescription();
        return m_alarm ? QString::fromUtf8(kAlarmWording.data(),
                                           static_cast<int>(kAlarmWording.size())) +
                             QStringLiteral(". ") + figures
                       : figures;
    });

    connect(m_driveList, &DriveList::driveChanged, this, [this] { m_driveNote.clear(); });
    connect(m_driveList, &DriveList::driveChanged, this, &DriveRow::driveChanged);
    connect(m_thresholdSlider, &RangeSlider::thresholdMoved, this,
            [this] { guarded([this] { updateThresholdTip(true); }); });
}

void DriveRow::layOut(QSize extra) {
    // The design's places, in twips; where a large desktop font needs a larger drive list,
    // the controls right of it move right, those below it move down, and the rows below this
    // one move down by as much for each row above them.
    const double y = kFirstRowTop + kRowPitch * (m_number - 1);
    const int rowShift = extra.height() * (m_number - 1);
    const auto at = [](QWidget* w, double l, double t, double width, double height, int dx,
                       int dy) {
        w->setGeometry(twipsRect(l, t, width, height).translated(dx, dy));
    };
    const int beside = rowShift + extra.height() / 2; // centred on the taller list
    const int below = rowShift + extra.height();

    m_driveList->setGeometry(twipsRect(120, y, 1215, 315)
                                 .translated(0, rowShift)
                                 .adjusted(0, 0, extra.width(), extra.height()));
    at(m_usedFigure, 1440, y, 1335, 255, extra.width(), beside);
    at(m_ofCaption, 2880, y, 255, 255, extra.width(), beside);
    if (m_number == 1) {
        at(m_totalFigure, 3000, y, 1455, 255, extra.width(), beside);
    } else {
        at(m_totalFigure, 2640, y, 1815, 255, extra.width(), beside);
    }
    at(m_alarmMark, 4530, y, 255, 255, extra.width(), beside);
    at(m_beepBox, 4920, y, 255, 255, extra.width(), beside);
    at(m_speakerPicture, 5160, y - 120, 375, 495, extra.width(), beside);
    // At their design width: the window's resize rule stretches them.
    at(m_thresholdSlider, 120, y + 360, 5175, 255, 0, below);
    at(m_bar, 120, y + 600, 5175, 225, 0, below);
}

RowInput DriveRow::input() const {
    return {m_driveList->drive(), m_thresholdSlider->threshold(), m_beepBox->boxValue()};
}

void DriveRow::apply(const RowUpdate& u) {
    if (u.barMax) {
        m_bar->setMax(*u.barMax);
    }
    m_bar->setGaugeValue(u.barValue);
    if (u.slider && u.slider->max != m_thresholdSlider->max()) {
        m_thresholdSlider->setMax(u.slider->max);
        m_thresholdSlider->setSteps(u.slider->smallStep, u.slider->largeStep);
        m_thresholdSlider->setTickEvery(u.slider->tickEvery);
        updateThresholdTip(false);
    }
    if (!u.usedText.empty()) {
        m_usedFigure->setText(QString::fromStdString(u.usedText));
    }
    if (!u.totalText.empty()) {
        m_totalFigure->setText(QString::fromStdString(u.totalText));
    }
    if (!u.usedText.empty() || !u.totalText.empty()) {
        nameFigures();
    }
    m_figures = u.figures; // before the alarm: its announcement says these figures
    m_timeLeft = u.timeLeft;
    m_figuresNote = u.note;
    if (u.colour) {
        showAlarm(*u.colour == FigureColour::Red);
    }
    if (!u.whyUnavailable.empty() || m_notResponding) {
        describeResponding(u.whyUnavailable);
    }
    m_sampled.stamp();
    // The words that say why the figures read n/a follow, where no screen reader can read the
    // tooltip that shows them (the program under Wine).
    qCInfo(shownLog).noquote().nospace()
        << "row " << m_number << '\t' << m_driveList->currentText() << '\t' << m_usedFigure->text()
        << '\t' << m_totalFigure->text() << '\t' << (m_alarm ? "red" : "plain")
        << (m_notResponding ? QLatin1Char('\t') + m_usedFigure->toolTip() : QString());
}

void DriveRow::nameFigures() {
    // A screen reader reads a label by its name: the row, what the figure is, the figure. Each
    // name set tells the screen readers of a change: only a figure that changed is named again.
    const QString row = m_driveList->accessibleName();
    const auto name = [](QLabel* figure, const QString& wanted) {
        if (figure->accessibleName() != wanted) {
            figure->setAccessibleName(wanted);
        }
    };
    name(m_usedFigure, row + QStringLiteral(" space in use: ") + m_usedFigure->text());
    name(m_totalFigure, row + QStringLiteral(" size: ") + m_totalFigure->text());
}

void DriveRow::showAlarm(bool alarm) {
    const bool changed = alarm != m_alarm;
    m_alarm = alarm;
    const FigureColour colour = alarm ? FigureColour::Red : FigureColour::Black;
    setFigureColour(m_usedFigure, m_client, colour);
    setFigureColour(m_totalFigure, m_client, colour);
    if (alarm && m_alarmMark->pixmap().isNull()) {
        m_alarmMark->setPixmap(
            alarmMarkIcon().pixmap(QSize(16, 16), m_alarmMark->devicePixelRatioF()));
    }
    m_alarmMark->setVisible(alarm);
    if (changed) {
        // The row's description starts or stops with the alarm: a screen reader speaks it for
        // the drive list that has the focus.
        announceDescription(*m_driveList);
    }
}

bool DriveRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_client && event->type() == QEvent::PaletteChange && m_alarm) {
        showAlarm(true);
    }
    return QObject::eventFilter(watched, event);
}

void DriveRow::describeResponding(const std::string& why) {
    // The figures read "n/a" either way; this says why, to the eye and to a screen reader.
    m_notResponding = !why.empty();
    const QString text = QString::fromStdString(why);
    for (QLabel* figure : {m_usedFigure, m_totalFigure}) {
        if (figure->toolTip() != text) { // the drive may change while it is not responding
            figure->setToolTip(text);
            figure->setAccessibleDescription(text);
        }
    }
}

QString DriveRow::figuresDescription() const {
    const bool paused = m_paused && m_paused();
    std::string figures;
    if (m_notResponding) {
        figures = m_usedFigure->toolTip().toStdString(); // why the figures read "n/a"
    } else if (!m_figures) {
        figures = "The drive cannot be read now";
    } else {
        // Further words about the row (its alarm) follow the figures here; first the time
        // left while the drive fills steadily, not while sampling is paused: no rate is
        // measured then.
        const std::string decimalPoint = QLocale().decimalPoint().toStdString();
        figures = withTimeLeft(describeDrive(*m_figures, decimalPoint),
                               paused ? std::nullopt : m_timeLeft, decimalPoint);
        if (!m_figuresNote.empty()) {
            figures += "; " + m_figuresNote; // figures a server sampled a while ago
        }
    }
    if (!m_driveNote.empty()) {
        figures += "; " + m_driveNote;
    }
    return m_sampled.describe(paused, figures);
}

void DriveRow::updateThresholdTip(bool showNow) {
    RangeSlider* slider = m_thresholdSlider;
    const QString text = QString::fromStdString(
        describeThreshold(slider->threshold(), slider->max() > 10 ? slider->max() : 0,
                          m_groupSeparator, QLocale().decimalPoint().toStdString()));
    slider->setToolTip(text);
    slider->setAccessibleDescription(text);
    if (showNow) {
        // Above the slider: below it lie the bar, the next row's list and beep box.
        if (m_tip == nullptr) {
            m_tip = new FloatingTip(slider);
        }
        m_tip->showAbove(*slider, text);
    }
}

QWidget* DriveRow::thresholdTip() const {
    return m_tip;
}

void DriveRow::stretchTo(int width) {
    m_bar->resize(width, m_bar->height());
    m_thresholdSlider->resize(width, m_thresholdSlider->height());
}

} // namespace vistrel
