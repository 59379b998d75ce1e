/*
 * Turns Return or Enter without modifiers into a click and leaves other keys to QPushButton.
 */
#include "widgets/command_button.h"

#include <QKeyEvent>

namespace vistrel {

CommandButton::CommandButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAutoDefault(false);
    setDefault(false);
}

void CommandButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // click() does nothing on a disabled button and emits the same signals as the mouse.
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace vistrel
