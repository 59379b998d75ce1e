#pragma once

#include "platform/notifier.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>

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
//
// The service is followed by its owner on the bus (the program that holds its name): ids are
// that owner's, so when the owner changes (a service that starts late, quits or restarts)
// every id is forgotten, the answers to calls made before are dropped, and each notice still
// wanted is shown afresh to the new owner. ActionInvoked and NotificationClosed count only
// when that owner sent them, and only for an id it gave.
class NotificationService final : public QObject, protected QDBusContext, public Notifier {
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
        std::uint32_t id = 0; // the owner's id of the notice shown, 0: none
        Notice notice;        // the notice wanted: shown again to a new owner
    };

    // Looks for the session bus when first asked; whether there is one.
    bool connected();
    // Starts the two steps of showing the slot's notice, as a new generation.
    void ask(int slot);
    void notify(int slot, std::uint64_t generation, std::uint64_t owners, bool actions);
    void close(std::uint32_t id);
    void ownerChanged(const QString& newOwner);
    // Whether the signal being delivered comes from the service's owner.
    bool fromOwner() const;

    std::optional<QDBusConnection> m_bus;
    // The unique bus name of the service's owner, as last heard (from the bus's word of a
    // change, or the sender of an answer); empty: none, or not heard of yet.
    QString m_owner;
    std::uint64_t m_owners = 0; // how many changes of owner were heard of
    std::map<int, Slot> m_slots;
};

} // namespace vistrel
