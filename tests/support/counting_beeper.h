#pragma once

#include "platform/beeper.h"

namespace vistrel::test {

// Counts the beeps that would sound, and always sounds.
class CountingBeeper final : public Beeper {
public:
    int beeps = 0;
    bool beep() override {
        ++beeps;
        return true;
    }
};

} // namespace vistrel::test
