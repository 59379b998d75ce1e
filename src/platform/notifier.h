#pragma once

#include <string>

namespace vistrel {

// A desktop notification of the program's, as the desktop's notification service shows it.
struct Notice {
    std::string summary;
    std::string body;
    // The folder its "Open" action opens in the file manager; empty: no action.
    std::string openPath;
};

// Shows the program's notifications, at most one per slot (a drive row): a new one in a slot
// replaces the one shown there. Where the desktop has no notification service, nothing shows
// and nothing is said. Neither call waits for the desktop.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void show(int slot, const Notice& notice) = 0;
    // Takes the slot's notification off the screen, if it shows one.
    virtual void withdraw(int slot) = 0;
};

} // namespace vistrel
