#pragma once

#include "widgets/described.h"

#include <QPixmap>
#include <QWidget>

#include <cstdint>

class QStyleOptionProgressBar;

namespace vistrel {

// The filled width in pixels of a gauge `width` pixels wide at `value` of 0..max, to the
// nearest pixel; a value outside 0..max fills the nearest end, a range of 0 or less nothing.
int filledPixels(std::int64_t value, std::int64_t max, int width);

// A horizontal gauge whose range and value are 64-bit figures (bytes of memory or disk),
// drawn by the style as a progress bar without text. It shows its value to the pixel and
// repaints only the pixels whose fill changes, so a slowly moving value costs nothing until
// it moves the fill. The accessibility tree reads it as a progress bar whose value is the
// share in use, in percent.
class GaugeBar final : public QWidget {
    Q_OBJECT
public:
    explicit GaugeBar(QWidget* parent = nullptr);

    void setMax(std::int64_t max);
    void setGaugeValue(std::int64_t value);
    std::int64_t max() const { return m_max; }
    std::int64_t gaugeValue() const { return m_value; }
    // The share of the range the value takes, 0 to 100.
    double percent() const;

    // The filled part's width in pixels, and the width that the style fills at 100 %.
    int filledWidth() const { return m_filled; }
    int fillArea() const { return m_area.width(); }

    void setDescriber(Describer describe) { m_describe = std::move(describe); }
    QString description() const { return m_describe ? m_describe() : QString(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void initOption(QStyleOptionProgressBar& option) const;
    void drawLooks();
    QRect fillRect(int filled) const;
    void findArea();
    void updateFill();

    std::int64_t m_max = 100;
    std::int64_t m_value = 0;
    QRect m_area;        // where the style draws the bar's contents
    QSize m_areaFor;     // the size m_area was found for
    int m_filled = 0;    // pixels of m_area filled
    QPixmap m_emptyLook; // the whole bar as the style draws it empty
    QPixmap m_fullLook;  // and full
    QSize m_looksFor;
    bool m_looksValid = false;
    Describer m_describe;
};

} // namespace vistrel
