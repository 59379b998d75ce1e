#include "platform/backend.h"
#include "platform/linux/sound_output.h"

#include <canberra.h>
#include <dlfcn.h>

namespace vistrel {
namespace {

// libcanberra and the libraries it brings (the sound file decoders, its cache) are loaded at
// the first alert, not at start: most runs never beep, and a start that loads them takes
// longer and keeps more memory of its own.
class Canberra final {
public:
    ~Canberra() {
        if (m_context != nullptr) {
            m_destroy(m_context);
        }
        // The library stays loaded: a sound server's threads may still run in it.
    }

    // The context, made on first use; null where the library or the context is not there.
    ca_context* context() {
        if (!m_tried) {
            m_tried = true;
            open();
        }
        return m_context;
    }

    int play(ca_context* context) const {
        return m_play(context, 0, CA_PROP_EVENT_ID, "dialog-warning", CA_PROP_EVENT_DESCRIPTION,
                      "Disk space above threshold", nullptr);
    }

private:
    using Create = int (*)(ca_context**);
    using Destroy = int (*)(ca_context*);
    using Play = int (*)(ca_context*, uint32_t, ...);

    template <typename F> static F symbol(void* library, const char* name) {
        return reinterpret_cast<F>(::dlsym(library, name));
    }

    void open() {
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
        // Without any sound output the X bell is the alert, and libcanberra is not loaded.
        if (!soundOutputPresent(soundPlacesOfThisProcess())) {
            return false;
        }
        ca_context* context = m_canberra.context();
        return context != nullptr && m_canberra.play(context) == CA_SUCCESS;
    }

private:
    Canberra m_canberra;
};

} // namespace

std::unique_ptr<Beeper> makeBeeper() {
    return std::make_unique<CanberraBeeper>();
}

} // namespace vistrel
