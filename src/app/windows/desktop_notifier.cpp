#include "app/desktop_notifier.h"

namespace vistrel {
namespace {

// Windows shows an application's notifications only for a program registered with a Start
// menu shortcut and an app id, or through an icon in the notification area, which this
// window does not have: the alarm's red, its mark, the beep and the flashing task bar button
// tell it there.
class SilentNotifier final : public Notifier {
public:
    void show(int /*slot*/, const Notice& /*notice*/) override {}
    void withdraw(int /*slot*/) override {}
};

} // namespace

std::unique_ptr<Notifier> makeDesktopNotifier() {
    return std::make_unique<SilentNotifier>();
}

} // namespace vistrel
