#pragma once

#include <QLabel>

class QTimer;

namespace vistrel {

// A tooltip-like note shown above a control while the user works it (a slider's value as it
// moves): it covers what lies above the control, never what the user is about to press below
// it, takes no click and no focus, and hides itself a moment after the last update.
class FloatingTip final : public QLabel {
    Q_OBJECT
public:
    explicit FloatingTip(QWidget* parent = nullptr);

    // Shows `text` centred above `anchor` (or below it where the screen ends above).
    void showAbove(QWidget& anchor, const QString& text);

private:
    void letClicksThrough();

    QTimer* m_hideTimer = nullptr;
    WId m_clickThroughFor = 0; // the native window that was given the flag last
};

} // namespace vistrel
