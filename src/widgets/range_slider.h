#pragma once

#include <QSlider>

#include <cstdint>

namespace vistrel {

// A horizontal slider over 0..max where max and the value are 64-bit (a threshold in bytes of
// a drive of any size). Up to kPositions the slider's positions are the values themselves;
// above that the positions are a scale of the range and a move of the thumb gives the value of
// its position, while a value that was set keeps all its digits until the user moves it.
//
// A value set above the current range is kept whatever range is set later: start-up applies
// the stored threshold while the slider still has its design range of 0 to 10, and the drive's
// size comes later, perhaps of a smaller filesystem seen for a moment at the watched path. The
// thumb shows the value within the range; only the user moving the thumb changes the value.
class RangeSlider final : public QSlider {
    Q_OBJECT
public:
    static constexpr std::int64_t kPositions = 10000;

    explicit RangeSlider(QWidget* parent = nullptr);

    void setMax(std::int64_t max);
    std::int64_t max() const { return m_max; }

    // Refuses a negative value, as the slider's range starts at 0.
    void setThreshold(std::int64_t value);
    std::int64_t threshold() const { return m_value; }

    // Sets the value as a move of the user's does (a screen reader's, say): thresholdMoved.
    void moveThreshold(std::int64_t value);

    // Keyboard steps in value units: arrow keys and Page Up / Page Down.
    void setSteps(std::int64_t small, std::int64_t large);
    std::int64_t smallStepBytes() const { return m_small; }
    // A tick mark every so many value units.
    void setTickEvery(std::int64_t units);

Q_SIGNALS:
    // The user moved the thumb (mouse or keys).
    void thresholdMoved(std::int64_t value);

private:
    int positionOf(std::int64_t value) const;
    std::int64_t valueAt(int position) const;
    void applyPosition();
    void onPositionChanged(int position);

    std::int64_t m_max = 10;
    std::int64_t m_value = 0;
    std::int64_t m_small = 1;
    std::int64_t m_large = 5;
    std::int64_t m_tickEvery = 1;
    bool m_applying = false;
};

} // namespace vistrel
