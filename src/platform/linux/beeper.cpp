#include "platform/backend.h"
#include "platform/linux/sound_output.h"

#include <alsa/error.h>

#include <canberra.h>
#include <dlfcn.h>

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

template <typename F> F symbol(void* library, const char* name) {
    return reinterpret_cast<F>(::dlsym(library, name));
}

// libcanberra and the libraries it brings (the sound file decoders, its cache, libasound) are
// loaded at the first alert, not at start: most runs never beep, and a start that loads them
// takes longer and keeps more memory of its own.
class Canberra final {
public:
    Canberra() = default;
    ~Canberra() {
        if (m_context != nullptr) {
            m_destroy(m_context);
        }
        // The libraries stay loaded: a sound server's threads may still run in them.
    }
    Canberra(const Canberra&) = delete;
    Canberra& operator=(const Canberra&) = delete;

    // Whether the context is there, made on first use; false where the library or the
    // context is missing.
    bool ready() {
        if (!m_tried) {
            m_tried = true;
            open();
        }
        return m_context != nullptr;
    }

    bool play() const {
        return m_play(m_context, 0, CA_PROP_EVENT_ID, "dialog-warning", CA_PROP_EVENT_DESCRIPTION,
                      "Disk space above threshold", nullptr) == CA_SUCCESS;
    }

private:
    using Create = int (*)(ca_context**);
    using Destroy = int (*)(ca_context*);
    using Play = int (*)(ca_context*, uint32_t, ...);
    using SetAlsaErrorHandler = int (*)(snd_lib_error_handler_t);

    void open() {
        // libcanberra's ALSA backend loads libasound later; it is the same library, so the
        // quiet handler set here holds for it.
        if (void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
            if (const auto quiet = symbol<SetAlsaErrorHandler>(alsa, "snd_lib_error_set_handler")) {
                quiet(quietAlsa);
            }
        }
        void* library = ::dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr) {
            return;
        }
        const auto create = symbol<Create>(library, "ca_context_create");
        m_destroy = symbol<Destroy>(library, "ca_context_destroy");
        m_play = symbol<Play>(library, "ca_context_play");
        if (create == nullptr || m_destroy == nullptr || m_play == nullptr ||
            create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
        }
    }

    bool m_tried = false;
    ca_context* m_context = nullptr;
    Destroy m_destroy = nullptr;
    Play m_play = nullptr;
};

// The desktop's own alert sound through the sound server; the X bell is silent on most
// desktops today.
class CanberraBeeper final : public Beeper {
public:
    bool beep() override {
        // Without any sound output the X bell is the alert, and libasound is not asked.
        if (!soundOutputPresent(soundPlacesOfThisProcess())) {
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_failed && now < m_retryAt) {
            return false;
        }
        m_failed = !m_canberra.ready() || !m_canberra.play();
        m_retryAt = now + kRetryAfter;
        return !m_failed;
    }

private:
    Canberra m_canberra;
    bool m_failed = false;
    std::chrono::steady_clock::time_point m_retryAt;
};

} // namespace

std::unique_ptr<Beeper> makeBeeper() {
    return std::make_unique<CanberraBeeper>();
}

} // namespace vistrel
