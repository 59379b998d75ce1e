#pragma once

#include "app/user_messages.h"

#include <QMessageBox>
#include <QPointer>

#include <map>

namespace vistrel {

// The message boxes of UserMessages, at most one per topic: not modal, so the window runs on
// beneath one; each is a child of the window and goes with it, and none holds up the end.
class MessageBoxes {
public:
    explicit MessageBoxes(QWidget& window) : m_window(window) {}
    ~MessageBoxes();
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    // The box comes up from the event loop: at start, after the window it belongs to.
    void show(UserMessages::Topic topic, const UserMessages::Message& message);
    void close(UserMessages::Topic topic);

private:
    QWidget& m_window;
    std::map<UserMessages::Topic, QPointer<QMessageBox>> m_boxes;
};

} // namespace vistrel
