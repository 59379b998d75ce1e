#include "widgets/drive_row.h"

#include "sampling/threshold_text.h"
#include "sampling/usage_text.h"
#include "widgets/beep_box.h"
#include "widgets/design_font.h"
#include "widgets/drive_list.h"
#include "widgets/error_guard.h"
#include "widgets/figure_label.h"
#include "widgets/gauge_bar.h"
#include "widgets/range_slider.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QToolTip>

#include <algorithm>
#include <utility>

namespace vistrel {
namespace {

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

void setFigureColour(QLabel* label, FigureColour colour) {
    const QColor wanted = colour == FigureColour::Red ? QColor(255, 0, 0) : QColor(0, 0, 0);
    if (label->palette().color(QPalette::WindowText) == wanted &&
        label->testAttribute(Qt::WA_SetPalette)) {
        return; // unchanged: no repaint
    }
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, wanted);
    label->setPalette(p);
}

} // namespace

DriveRow::DriveRow(int number, QWidget& client, const QPixmap& speaker, std::string groupSeparator,
                   QObject* parent)
    : QObject(parent), m_groupSeparator(std::move(groupSeparator)) {
    // The design names its lists, figures, boxes, sliders and bars 1 to 4, its "of" captions
    // and pictures 0 to 3.
    const double y = kFirstRowTop + kRowPitch * (number - 1);
    const QString rowName = QStringLiteral("Drive %1").arg(number);

    m_driveList = new DriveList(&client);
    m_driveList->setObjectName(indexed("Drive", number));
    m_driveList->setAccessibleName(rowName);
    place(m_driveList, 120, y, 1215, 315);

    // The total figure overlaps the "of" caption's box; it is made first so "of" stays on top.
    m_totalFigure = figureLabel(client, indexed("TotalDiskSpace", number), QStringLiteral("0"));
    m_totalFigure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (number == 1) {
        place(m_totalFigure, 3000, y, 1455, 255);
    } else {
        place(m_totalFigure, 2640, y, 1815, 255);
    }

    m_usedFigure = figureLabel(client, indexed("AvailDiskSpace", number), QStringLiteral("0"));
    m_usedFigure->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(m_usedFigure, 1440, y, 1335, 255);

    m_ofCaption = figureLabel(client, indexed("Label8", number - 1), QStringLiteral("of"));
    place(m_ofCaption, 2880, y, 255, 255);

    m_beepBox = new BeepBox(&client);
    m_beepBox->setObjectName(indexed("Check1", number));
    m_beepBox->setAccessibleName(rowName + QStringLiteral(" beep"));
    m_beepBox->setFont(designFont(true));
    place(m_beepBox, 4920, y, 255, 255);

    m_speakerPicture = new QLabel(&client);
    m_speakerPicture->setObjectName(indexed("Picture1", number - 1));
    m_speakerPicture->setPixmap(speaker);
    m_speakerPicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_speakerPicture, 5160, y - 120, 375, 495);

    m_thresholdSlider = new RangeSlider(&client);
    m_thresholdSlider->setObjectName(indexed("Slider", number));
    m_thresholdSlider->setAccessibleName(rowName + QStringLiteral(" alarm threshold"));
    place(m_thresholdSlider, 120, y + 360, 5175, 255);

    m_bar = new GaugeBar(&client);
    m_bar->setObjectName(indexed("BarDisk", number));
    m_bar->setAccessibleName(rowName + QStringLiteral(" space"));
    place(m_bar, 120, y + 600, 5175, 225);

    if (number == 1) {
        // Row 1's used figure is black by design; rows 2 to 4 keep the default text colour
        // until the first disk sample colours them.
        QPalette black = m_usedFigure->palette();
        black.setColor(QPalette::WindowText, Qt::black);
        m_usedFigure->setPalette(black);
    }

    // The figures and the bar say the same when asked.
    for (FigureLabel* figure : {m_usedFigure, m_totalFigure}) {
        figure->setDescriber([this] { return figuresDescription(); });
    }
    m_bar->setDescriber([this] { return figuresDescription(); });

    connect(m_driveList, &DriveList::driveChanged, this, &DriveRow::driveChanged);
    connect(m_thresholdSlider, &RangeSlider::thresholdMoved, this,
            [this] { guarded([this] { updateThresholdTip(true); }); });
}

RowInput DriveRow::input() const {
    return {m_driveList->drive(), m_thresholdSlider->threshold(), m_beepBox->boxValue()};
}

void DriveRow::apply(const RowUpdate& u) {
    if (u.barMax) {
        m_bar->setMax(*u.barMax);
    }
    m_bar->setGaugeValue(u.barValue);
    if (u.sliderMax && *u.sliderMax != m_thresholdSlider->max()) {
        m_thresholdSlider->setMax(*u.sliderMax);
        m_thresholdSlider->setSteps(smallStep(*u.sliderMax), largeStep(*u.sliderMax));
        m_thresholdSlider->setTickEvery(std::max<std::int64_t>(1, *u.sliderMax / 10));
        updateThresholdTip(false);
    }
    if (u.used) {
        m_usedFigure->setText(QString::fromStdString(figureText(*u.used, m_groupSeparator)));
    }
    if (u.total) {
        m_totalFigure->setText(QString::fromStdString(figureText(*u.total, m_groupSeparator)));
    }
    if (u.colour) {
        setFigureColour(m_usedFigure, *u.colour);
        setFigureColour(m_totalFigure, *u.colour);
    }
    m_figures = u.figures;
}

QString DriveRow::figuresDescription() const {
    if (!m_figures) {
        return QStringLiteral("The drive cannot be read now");
    }
    // Further words about the row (its alarm) follow the figures here.
    return QString::fromStdString(
        describeDrive(*m_figures, QLocale().decimalPoint().toStdString()));
}

void DriveRow::updateThresholdTip(bool showNow) {
    RangeSlider* slider = m_thresholdSlider;
    const QString text = QString::fromStdString(
        describeThreshold(slider->threshold(), slider->max() > 10 ? slider->max() : 0,
                          m_groupSeparator, QLocale().decimalPoint().toStdString()));
    slider->setToolTip(text);
    slider->setAccessibleDescription(text);
    if (showNow) {
        QToolTip::showText(slider->mapToGlobal(QPoint(slider->width() / 2, slider->height())), text,
                           slider);
    }
}

void DriveRow::stretchTo(int width) {
    m_bar->resize(width, m_bar->height());
    m_thresholdSlider->resize(width, m_thresholdSlider->height());
}

} // namespace vistrel
