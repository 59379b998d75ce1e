#include "platform/backend.h"
#include "platform/linux/sound_output.h"

#include <canberra.h>

namespace vistrel {
namespace {

// The desktop's own alert sound through the sound server; the X bell is silent on most
// desktops today.
class CanberraBeeper final : public Beeper {
public:
    CanberraBeeper() {
        if (ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
        }
    }
    ~CanberraBeeper() override {
        if (m_context != nullptr) {
            ca_context_destroy(m_context);
        }
    }
    CanberraBeeper(const CanberraBeeper&) = delete;
    CanberraBeeper& operator=(const CanberraBeeper&) = delete;

    bool beep() override {
        // Without any sound output the X bell is the alert, and libasound is not asked.
        if (m_context == nullptr || !soundOutputPresent(soundPlacesOfThisProcess())) {
            return false;
        }
        return ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "dialog-warning",
                               CA_PROP_EVENT_DESCRIPTION, "Disk space above threshold",
                               nullptr) == CA_SUCCESS;
    }

private:
    ca_context* m_context = nullptr;
};

} // namespace

std::unique_ptr<Beeper> makeBeeper() {
    return std::make_unique<CanberraBeeper>();
}

} // namespace vistrel
