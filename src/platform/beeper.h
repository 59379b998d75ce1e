#pragma once

namespace vistrel {

// The platform's default alert sound, once per call. Gives false when the sound could not
// be handed to the system, so a caller can fall back to another way of sounding it.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual bool beep() = 0;
};

} // namespace vistrel
