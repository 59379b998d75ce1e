#include "platform/backend.h"
#include "platform/linux/sound_output.h"

#include <alsa/error.h>

#include <canberra.h>

#include <chrono>

namespace vistrel {
namespace {

// libasound reports each failure of a broken sound setup on stderr (a dozen lines a beep);
// the beep's result says all the program needs to know.
void quietAlsa(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
               const char* /*fmt*/, ...) {}

// After a failed alert the X bell serves for a while before the sound server is asked again,
// so a setup that fails costs nothing on every tick; one that comes back is heard again.
constexpr std::chrono::seconds kRetryAfter{60};

// The desktop's own alert sound through the sound server; the X bell is silent on most
// desktops today.
class CanberraBeeper final : public Beeper {
public:
    CanberraBeeper() {
        snd_lib_error_set_handler(quietAlsa);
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
        const auto now = std::chrono::steady_clock::now();
        if (m_failed && now < m_retryAt) {
            return false;
        }
        m_failed = ca_context_play(m_context, 0, CA_PROP_EVENT_ID, "dialog-warning",
                                   CA_PROP_EVENT_DESCRIPTION, "Disk space above threshold",
                                   nullptr) != CA_SUCCESS;
        m_retryAt = now + kRetryAfter;
        return !m_failed;
    }

private:
    ca_context* m_context = nullptr;
    bool m_failed = false;
    std::chrono::steady_clock::time_point m_retryAt;
};

} // namespace

std::unique_ptr<Beeper> makeBeeper() {
    return std::make_unique<CanberraBeeper>();
}

} // namespace vistrel
