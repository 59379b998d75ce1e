/*
 * Registers the accessibility factory on construction, so that the window can be given its dialog
 * role when a screen reader first asks.
 */
#include "widgets/dialog_window.h"

#include "widgets/accessibility.h"

namespace vistrel {

DialogWindow::DialogWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    installAccessibility();
}

} // namespace vistrel
