#pragma once

#include <QProgressBar>

#include <cstdint>

namespace vistrel {

// A horizontal gauge whose range and value are 64-bit figures (bytes of memory or disk),
// mapped onto QProgressBar's int range. A value outside 0..max is drawn at the nearest end.
// The widget repaints only when the filled part it draws changes.
class GaugeBar final : public QProgressBar {
    Q_OBJECT
public:
    explicit GaugeBar(QWidget* parent = nullptr);

    void setMax(std::int64_t max);
    void setGaugeValue(std::int64_t value);
    std::int64_t max() const { return m_max; }
    std::int64_t gaugeValue() const { return m_value; }

private:
    void applyPosition();

    std::int64_t m_max = 100;
    std::int64_t m_value = 0;
    int m_steps = 100;
};

} // namespace vistrel
