#include "app/linux/notification_service.h"

#include "app/linux/session_bus.h"

#include <QByteArray>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace vistrel {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenAction = QStringLiteral("open");
// How long an unanswered call is kept before it counts as failed. Nothing waits for it.
constexpr int kCallTimeoutMs = 10'000;

} // namespace

NotificationService::~NotificationService() {
    for (auto& [slot, s] : m_slots) {
        // A nonzero id came from an answered call, so m_bus is set by now and close can use it.
        if (s.id != 0) {
            close(s.id);
        }
    }
}

void NotificationService::show(int slot, const Notice& notice) {
    if (!connected()) {
        return;
    }
    Slot& s = m_slots[slot];
    s.wanted = true;
    s.notice = notice;
    ask(slot);
}

void NotificationService::withdraw(int slot) {
    const auto found = m_slots.find(slot);
    // An unknown or already withdrawn slot keeps its generation, so repeating the call changes
    // nothing.
    if (found == m_slots.end() || !found->second.wanted) {
        return;
    }
    Slot& s = found->second;
    ++s.generation;
    s.wanted = false;
    if (s.id != 0) {
        close(s.id);
        s.id = 0;
    }
}

void NotificationService::actionInvoked(uint id, const QString& key) {
    if (id == 0 || key != kOpenAction || !fromOwner()) {
        return; // anyone on the bus can send this signal; only the service's click counts
    }
    for (auto& [slot, s] : m_slots) {
        if (s.id == id && !s.notice.openPath.empty()) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(
                QFile::decodeName(QByteArray::fromStdString(s.notice.openPath))));
        }
    }
}

void NotificationService::notificationClosed(uint id, uint /*reason*/) {
    if (id == 0 || !fromOwner()) {
        return;
    }
    // Closed by the user or expired: nothing left to replace or to withdraw.
    for (auto& [slot, s] : m_slots) {
        if (s.id == id) {
            s.id = 0;
        }
    }
}

bool NotificationService::fromOwner() const {
    return calledFromDBus() && !m_owner.isEmpty() && message().service() == m_owner;
}

bool NotificationService::connected() {
    if (!m_bus || !m_bus->isConnected()) {
        m_bus = sessionBus(); // not connected while a bus that did not answer at start is silent
        if (m_bus->isConnected()) {
            // From any sender, checked on arrival: naming the service would make Qt look up
            // its owner, a call that waits for the bus. The watcher's own match names the
            // bus itself, which needs no look-up.
            m_bus->connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                           SLOT(actionInvoked(uint, QString)));
            m_bus->connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                           SLOT(notificationClosed(uint, uint)));
            auto* watcher = new QDBusServiceWatcher(kService, *m_bus,
                                                    QDBusServiceWatcher::WatchForOwnerChange, this);
            connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                    [this](const QString& /*service*/, const QString& /*oldOwner*/,
                           const QString& newOwner) { ownerChanged(newOwner); });
        }
    }
    return m_bus->isConnected();
}

void NotificationService::ownerChanged(const QString& newOwner) {
    if (!newOwner.isEmpty() && newOwner == m_owner) {
        return; // already heard of through an answer of its
    }
    ++m_owners;
    m_owner = newOwner;
    for (auto& [slot, s] : m_slots) {
        s.id = 0; // the old owner's ids: the new one may give them to another program's notices
        ++s.generation;
    }
    if (newOwner.isEmpty()) {
        return;
    }
    for (auto& [slot, s] : m_slots) {
        if (s.wanted) {
            ask(slot);
        }
    }
}

void NotificationService::ask(int slot) {
    const std::uint64_t generation = ++m_slots[slot].generation;
    const std::uint64_t owners = m_owners;
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities");
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(ask, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, slot, generation, owners](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QStringList> capabilities = *call;
                if (capabilities.isError() || owners != m_owners ||
                    m_slots[slot].generation != generation) {
                    return; // no service, or the slot or the service has moved on
                }
                notify(slot, generation, owners,
                       capabilities.value().contains(QStringLiteral("actions")));
            });
}

void NotificationService::notify(int slot, std::uint64_t generation, std::uint64_t owners,
                                 bool actions) {
    const Notice& notice = m_slots[slot].notice;
    QStringList actionList;
    if (actions && !notice.openPath.empty()) {
        actionList << kOpenAction << QStringLiteral("Open");
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(VISTREL_APP_ID));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(1)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
    call << QStringLiteral("Vistrel") << QVariant::fromValue(m_slots[slot].id)
         << QStringLiteral("vistrel") << QString::fromStdString(notice.summary)
         << QString::fromStdString(notice.body) << actionList << hints
         << static_cast<std::int32_t>(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, slot, generation, owners](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<uint> reply = *answered;
                if (reply.isError()) {
                    return;
                }
                const QString sender = reply.reply().service();
                const std::uint32_t id = reply.value();
                if (owners != m_owners) {
                    // Asked of an owner since gone; the notice is asked for afresh. Where the
                    // new owner answered all the same, its notice is one too many.
                    if (sender == m_owner && !m_owner.isEmpty()) {
                        close(id);
                    }
                    return;
                }
                if (m_owner.isEmpty()) {
                    m_owner = sender; // the owner there was before the bus told of any change
                }
                Slot& s = m_slots[slot];
                if (s.generation == generation) {
                    s.id = id;
                } else if (id != s.id) {
                    close(id); // withdrawn, or replaced by a later notice, meanwhile
                }
            });
}

void NotificationService::close(std::uint32_t id) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
    call << QVariant::fromValue(id);
    m_bus->send(call); // the answer, if any, is of no use
}

} // namespace vistrel
