#include "app/user_messages.h"

#include "app/message_boxes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>

#include <set>
#include <utility>
#include <vector>

namespace vistrel {
namespace {

// Notifier slots of their own, apart from the drive rows' (1 to 4).
constexpr int kFirstSlot = 100;
constexpr int kAskTimeoutMs = 5'000;

int slotOf(UserMessages::Topic topic) {
    return kFirstSlot + static_cast<int>(topic);
}

// A desktop notification where the session has a notification service, else a box. Whether
// it has one is asked once, without waiting: the messages told meanwhile go out with the
// answer.
class DesktopMessages final : public QObject, public UserMessages {
public:
    DesktopMessages(Notifier& notifier, QWidget& window) : m_notifier(notifier), m_boxes(window) {}

    void tell(Topic topic, const Message& message) override {
        if (!m_told.insert(topic).second) {
            return;
        }
        m_waiting.emplace_back(topic, message);
        if (m_service == Service::Unknown) {
            ask();
        } else if (m_service != Service::Asking) {
            sendWaiting();
        }
    }

    void withdraw(Topic topic) override {
        std::erase_if(m_waiting, [topic](const auto& waiting) { return waiting.first == topic; });
        m_notifier.withdraw(slotOf(topic));
        m_boxes.close(topic);
    }

private:
    enum class Service { Unknown, Asking, There, Missing };

    void ask() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            m_service = Service::Missing;
            sendWaiting();
            return;
        }
        m_service = Service::Asking;
        // The question the notifier asks too: a service that answers it shows notices.
        const QDBusMessage question = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, kAskTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* answer) {
                    answer->deleteLater();
                    m_service = answer->isError() ? Service::Missing : Service::There;
                    sendWaiting();
                });
    }

    void sendWaiting() {
        for (const auto& [topic, message] : std::exchange(m_waiting, {})) {
            if (m_service == Service::There) {
                m_notifier.show(slotOf(topic), {message.summary, message.body, message.openPath});
            } else {
                m_boxes.show(topic, message);
            }
        }
    }

    Notifier& m_notifier;
    MessageBoxes m_boxes;
    Service m_service = Service::Unknown;
    std::set<Topic> m_told;
    std::vector<std::pair<Topic, Message>> m_waiting;
};

} // namespace

std::unique_ptr<UserMessages> makeUserMessages(Notifier& notifier, QWidget& window) {
    return std::make_unique<DesktopMessages>(notifier, window);
}

} // namespace vistrel
