#pragma once

#include "platform/beeper.h"

#include <memory>

namespace vistrel {

// The alert sound of a row in alarm: the desktop's event sound, or the display's bell where no
// sound server answers.
class AlertSound final : public Beeper {
public:
    explicit AlertSound(std::unique_ptr<Beeper> system);
    bool beep() override;

private:
    std::unique_ptr<Beeper> m_system;
};

} // namespace vistrel
