#pragma once

#include "widgets/dialog_window.h"

class QLabel;
class QPushButton;

namespace vistrel {

class OuterFrame;

// The About window: the program's name and version and a button that closes it. A window of
// its own with a taskbar button; the user may move and resize it, and nothing inside moves.
class AboutDialog final : public DialogWindow {
    Q_OBJECT
public:
    // Size of the client area at every open, in twips.
    static constexpr double kWidth = 6105;
    static constexpr double kHeight = 4290;

    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // Centres the window on its screen at its design size.
    void load();

    QLabel* titleLabel() const { return m_titleLabel; }
    QPushButton* exitButton() const { return m_exitButton; }

private:
    OuterFrame* m_frame = nullptr;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_exitButton = nullptr;
};

} // namespace vistrel
