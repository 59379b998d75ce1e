/*
 * Builds the texts of the user's notices and runs the message boxes that can show them. The text
 * functions only put together a summary, a body and a folder to open; they show nothing
 * themselves. A box deletes itself when the user closes it, which empties its entry in the map, so
 * an entry may outlive its box and both deleting paths cope with that.
 */
#include "app/user_messages.h"

#include "app/message_boxes.h"
#include "settings/message_text.h"

#include <QTimer>

namespace vistrel {

UserMessages::Message resetMessage(const std::string& cause, const std::string& keptCopy,
                                   const std::string& directory) {
    std::string body = cause;
    // The emptiness test comes first because back() needs at least one character. A cause "bad
    // record" becomes "bad record.", while one that already ends in a stop stays as it is.
    if (!body.empty() && body.back() != '.') {
        body += '.';
    }
    if (!keptCopy.empty()) {
        body += "\n\nThe file's former bytes are kept in " + quotedText(keptCopy) + ".";
    }
    return {"Settings reset to their defaults", body, directory};
}

UserMessages::Message saveWaitMessage(const std::string& path) {
    return {"Waiting for another program's save",
            "Another program is saving the settings file " + quotedText(path) +
                "; Vistrel saves its own settings once that program is done.",
            {}};
}

UserMessages::Message driveMessage(const std::string& summary, const std::string& sentence) {
    return {summary, sentence, {}};
}

UserMessages::Message hostsMessage(const std::vector<std::string>& problems) {
    std::string body;
    for (const std::string& problem : problems) {
        // The line break goes in front of every problem but the first, so "a" and "b" give two
        // lines with no blank one at the end.
        body += (body.empty() ? "" : "\n") + problem;
    }
    return {"Other machines' drives: a problem with the hosts file", body, {}};
}

MessageBoxes::~MessageBoxes() {
    for (auto& [topic, box] : m_boxes) {
        delete box.data();
    }
}

void MessageBoxes::show(UserMessages::Topic topic, const UserMessages::Message& message) {
    close(topic);
    auto* box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("Vistrel"),
                        QString::fromStdString(message.summary), QMessageBox::Ok, &m_window);
    box->setObjectName(QStringLiteral("NoticeMessage"));
    box->setInformativeText(QString::fromStdString(message.body));
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_boxes[topic] = box;
    // The box is also the timer's context: deleted before the event loop gets here, it takes its
    // pending show with it.
    QTimer::singleShot(0, box, &QWidget::show);
}

void MessageBoxes::close(UserMessages::Topic topic) {
    // Deleted now, not later: a show still on its way must not bring it back.
    if (const auto found = m_boxes.find(topic); found != m_boxes.end()) {
        delete found->second.data();
        m_boxes.erase(found);
    }
}

} // namespace vistrel
