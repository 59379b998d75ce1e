/*
 * Beeps through the Windows default sound; true means the sound was queued, as MessageBeep does
 * not wait for it to play.
 */
#include "platform/beeper.h"

#include "platform/backend.h"

#include <windows.h>

namespace vistrel {
namespace {

class WindowsBeeper final : public Beeper {
public:
    bool beep() override { return ::MessageBeep(MB_OK) != 0; }
};

} // namespace

std::unique_ptr<Beeper> makeBeeper() {
    return std::make_unique<WindowsBeeper>();
}

} // namespace vistrel
