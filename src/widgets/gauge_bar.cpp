#include "widgets/gauge_bar.h"

#include "widgets/accessibility.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cmath>

namespace vistrel {

int filledPixels(std::int64_t value, std::int64_t max, int width) {
    if (max <= 0 || width <= 0) {
        return 0;
    }
    const std::int64_t v = std::clamp<std::int64_t>(value, 0, max);
    // Double keeps a pixel's precision for any 64-bit range; v == max gives the width exactly.
    return static_cast<int>(std::lround(static_cast<double>(v) / static_cast<double>(max) * width));
}

GaugeBar::GaugeBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bar fills its own background, so it is opaque to the repaint: a moving fill repaints
    // its few columns alone, not the window's background and the caption whose last row it
    // covers beneath it.
    setAutoFillBackground(true);
    installAccessibility();
    findArea();
}

void GaugeBar::setMax(std::int64_t max) {
    if (max == m_max) {
        return;
    }
    m_max = max;
    updateFill();
}

void GaugeBar::setGaugeValue(std::int64_t value) {
    if (value == m_value) {
        return;
    }
    m_value = value;
    updateFill();
}

double GaugeBar::percent() const {
    if (m_max <= 0) {
        return 0;
    }
    const std::int64_t v = std::clamp<std::int64_t>(m_value, 0, m_max);
    return static_cast<double>(v) * 100 / static_cast<double>(m_max);
}

void GaugeBar::initOption(QStyleOptionProgressBar& option) const {
    option.initFrom(this);
    option.state |= QStyle::State_Horizontal;
    option.minimum = 0;
    option.maximum = 1; // 0..0 would be a busy indicator
    option.progress = 0;
    option.textVisible = false;
    option.invertedAppearance = false;
}

QRect GaugeBar::fillRect(int filled) const {
    QRect r = m_area;
    r.setWidth(filled);
    if (layoutDirection() == Qt::RightToLeft) {
        r.moveRight(m_area.right());
    }
    return r;
}

void GaugeBar::findArea() {
    QStyleOptionProgressBar option;
    initOption(option);
    m_area = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    m_areaFor = size();
    m_filled = filledPixels(m_value, m_max, m_area.width());
}

void GaugeBar::updateFill() {
    if (m_areaFor != size()) {
        findArea(); // resized while hidden: the resize event comes only when it is shown
    }
    const int filled = filledPixels(m_value, m_max, m_area.width());
    if (filled == m_filled) {
        return; // the same pixels: nothing to paint
    }
    // Only the columns between the old and the new end change.
    const int low = std::min(filled, m_filled);
    QRect changed = fillRect(std::max(filled, m_filled));
    if (layoutDirection() == Qt::RightToLeft) {
        changed.setRight(changed.right() - low);
    } else {
        changed.setLeft(changed.left() + low);
    }
    m_filled = filled;
    update(changed.adjusted(-1, 0, 1, 0));
}

void GaugeBar::drawLooks() {
    // The style draws the bar once empty and once full at this size and state; a paint then
    // only copies columns of the two, so a one-pixel move costs a few blits. Bars of the same
    // size, state and palette look the same: they share one pair through the pixmap cache
    // (a pixmap is shared data, so each bar's copy is only a reference), instead of seven
    // bars holding seven pairs.
    const qreal ratio = devicePixelRatioF();
    QStyleOptionProgressBar option;
    initOption(option);
    // A style sheet can style one bar apart from the others: such a bar keeps its own looks.
    const bool shared = !testAttribute(Qt::WA_StyleSheet);
    // The style's class beside its address: a style made later at a freed one's address
    // does not find the looks of the one before.
    const QString key = QStringLiteral("vistrel-gauge-%1-%8-%2x%3@%4-%5-%6-%7")
                            .arg(reinterpret_cast<quintptr>(style()))
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(static_cast<uint>(option.state))
                            .arg(static_cast<int>(option.direction))
                            .arg(option.palette.cacheKey())
                            .arg(QLatin1String(style()->metaObject()->className()));
    for (QPixmap* look : {&m_emptyLook, &m_fullLook}) {
        const QString lookKey = key + (look == &m_fullLook ? QStringLiteral("-full") : QString());
        if (shared && QPixmapCache::find(lookKey, look)) {
            continue;
        }
        *look = QPixmap(size() * ratio);
        look->setDevicePixelRatio(ratio);
        look->fill(Qt::transparent);
        {
            QPainter painter(look);
            QStyleOptionProgressBar part = option;
            part.rect = style()->subElementRect(QStyle::SE_ProgressBarGroove, &option, this);
            style()->drawControl(QStyle::CE_ProgressBarGroove, &part, &painter, this);
            if (look == &m_fullLook) {
                // The style's full bar, cut at the filled pixel when painted: its own look, to
                // the pixel. Styles draw small values coarsely or not at all (no fill below a
                // chunk's width).
                part.rect = m_area;
                part.progress = part.maximum;
                style()->drawControl(QStyle::CE_ProgressBarContents, &part, &painter, this);
            }
        }
        if (shared) {
            QPixmapCache::insert(lookKey, *look);
        }
    }
    m_looksFor = size();
    m_looksValid = true;
}

void GaugeBar::paintEvent(QPaintEvent* event) {
    if (!m_looksValid || m_looksFor != size()) {
        drawLooks();
    }
    QPainter painter(this);
    const QRegion& wanted = event->region();
    const QRect fill = m_filled > 0 ? fillRect(m_filled) : QRect();
    painter.setClipRegion(wanted.subtracted(fill));
    painter.drawPixmap(0, 0, m_emptyLook);
    if (!fill.isEmpty()) {
        painter.setClipRegion(wanted.intersected(fill));
        painter.drawPixmap(0, 0, m_fullLook);
    }
}

void GaugeBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    findArea(); // a resize repaints the whole bar anyway
}

void GaugeBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        findArea();
        [[fallthrough]];
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::FontChange:
        m_looksValid = false;
        update();
        break;
    default:
        break;
    }
}

bool GaugeBar::event(QEvent* event) {
    return showDescriptionTip(*this, *event, m_describe) || QWidget::event(event);
}

QSize GaugeBar::sizeHint() const {
    QStyleOptionProgressBar option;
    initOption(option);
    return style()->sizeFromContents(QStyle::CT_ProgressBar, &option,
                                     QSize(100, fontMetrics().height() + 2), this);
}

QSize GaugeBar::minimumSizeHint() const {
    return QSize(sizeHint().width() / 4, sizeHint().height());
}

} // namespace vistrel
