#pragma once

#include <QPushButton>

namespace vistrel {

// A command button that Enter presses while it has the focus, as buttons do on the desktops
// the program comes from; it is neither a default nor a cancel button, so Enter elsewhere and
// Esc do nothing.
class CommandButton final : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vistrel
