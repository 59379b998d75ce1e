#pragma once

#include "platform/notifier.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vistrel {

// The freedesktop notification service, spoken to with asynchronous calls only: the window's
// thread hands each call to Qt's D-Bus thread and goes on; the answers arrive as events.
// Without a session bus, or without the service on it, every call quietly comes to nothing.
//
// A slot's notice is shown in two steps, both answered later: the server's capabilities (so
// that "Open" is offered only where the server shows actions), then the notice itself, which
// replaces the slot's earlier one (replaces_id). Each show or withdraw of a slot starts a new
// generation; an answer that arrives after a later step of its slot is stale, and a notice
// it made that the slot no longer wants is closed at once.
class NotificationService final : public QObject, public Notifier {
    Q_OBJECT
public:
    NotificationService() = default;
    // The notices still shown are withdrawn: their "Open" would reach nobody.
    ~NotificationService() override;

    void show(int slot, const Notice& notice) override;
    void withdraw(int slot) override;

private Q_SLOTS:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    struct Slot {
        std::uint64_t generation = 0;
        bool wanted = false;
        std::uint32_t id = 0; // the server's id of the notice shown, 0: none
        std::string openPath;
    };

    // Looks for the session bus when first asked; whether there is one.
    bool connected();
    void notify(int slot, std::uint64_t generation, const Notice& notice, bool actions);
    void close(std::uint32_t id);

    std::optional<QDBusConnection> m_bus;
    std::map<int, Slot> m_slots;
};

} // namespace vistrel
