#pragma once

#include <QWidget>

namespace vistrel {

// A window of the program's own that is a dialog to the user: it reads as one to screen
// readers. Esc does nothing in it: only its button and its close box close it.
class DialogWindow : public QWidget {
    Q_OBJECT
public:
    DialogWindow(QWidget* parent, Qt::WindowFlags flags);
};

} // namespace vistrel
