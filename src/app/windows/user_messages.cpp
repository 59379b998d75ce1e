#include "app/user_messages.h"

#include "app/message_boxes.h"

#include <set>

namespace vistrel {
namespace {

// The program has no console here, and Windows shows no notification of a program without a
// Start menu shortcut of its own (see desktop_notifier.cpp): every message goes to a box.
class BoxMessages final : public UserMessages {
public:
    explicit BoxMessages(QWidget& window) : m_boxes(window) {}

    void tell(Topic topic, const Message& message) override {
        if (m_told.insert(topic).second) {
            m_boxes.show(topic, message);
        }
    }
    void withdraw(Topic topic) override { m_boxes.close(topic); }

private:
    MessageBoxes m_boxes;
    std::set<Topic> m_told;
};

} // namespace

std::unique_ptr<UserMessages> makeUserMessages(Notifier& /*notifier*/, QWidget& window) {
    return std::make_unique<BoxMessages>(window);
}

} // namespace vistrel
