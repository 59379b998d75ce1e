#pragma once

#include <QCheckBox>

#include <cstdint>

namespace vistrel {

// A beep box: Value 0 clear, 1 ticked, 2 greyed. Greyed comes only from the settings; a click
// on a greyed or clear box ticks it, a click on a ticked box clears it.
class BeepBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit BeepBox(QWidget* parent = nullptr);

    // Refuses anything but 0, 1 and 2.
    void setBoxValue(std::int16_t value);
    std::int16_t boxValue() const;

protected:
    void nextCheckState() override;
};

} // namespace vistrel
