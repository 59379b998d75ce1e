#pragma once

#include "platform/notifier.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vistrel {

// What the program has to tell a user who may have no terminal to read its stderr (started
// from the menu, or on Windows, where it has no console): the reset of a settings file it could
// not use, a save at the close that waits for another program's, a stored drive that gave way
// to the system drive, a hosts file whose machines are not all asked. The caller writes stderr as
// before; this shows the same where the user looks, each topic once per start. On Linux a desktop
// notification through the service the alarms use, and a message box where the session has no such
// service; on Windows, which shows no notification of a program like this one, a message box.
class UserMessages {
public:
    enum class Topic { Reset, SaveWait, Drive, Hosts };
    struct Message {
        std::string summary;
        std::string body;
        std::string openPath; // a folder the notice's "Open" shows; empty: none
    };

    virtual ~UserMessages() = default;
    // Neither waits for the desktop; a box comes up from the event loop, after the window.
    virtual void tell(Topic topic, const Message& message) = 0;
    // Takes the topic's message off the screen where it still shows (a wait that ended).
    virtual void withdraw(Topic topic) = 0;
};

// The messages of the main window, its boxes above it.
std::unique_ptr<UserMessages> makeUserMessages(Notifier& notifier, QWidget& window);

// The texts, the same on every system.
UserMessages::Message resetMessage(const std::string& cause, const std::string& keptCopy,
                                   const std::string& directory);
UserMessages::Message saveWaitMessage(const std::string& path);
UserMessages::Message driveMessage(const std::string& summary, const std::string& sentence);
// What keeps machines of the hosts file from being asked (a refused file, bad lines, no module
// to ask them with), one problem a line.
UserMessages::Message hostsMessage(const std::vector<std::string>& problems);

} // namespace vistrel
