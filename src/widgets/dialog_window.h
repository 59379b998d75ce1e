#pragma once

#include <QWidget>

namespace vistrel {

// A window of the program's own that is a dialog to the user: it reads as one to screen
// readers, and Esc closes it as its close box does (its close event runs).
class DialogWindow : public QWidget {
    Q_OBJECT
public:
    DialogWindow(QWidget* parent, Qt::WindowFlags flags);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vistrel
