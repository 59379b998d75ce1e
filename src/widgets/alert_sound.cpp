/*
 * Asks the beeper it owns first and rings the application's bell if there is none or it returns
 * false; the caller gets true either way.
 */
#include "widgets/alert_sound.h"

#include <QApplication>

namespace vistrel {

AlertSound::AlertSound(std::unique_ptr<Beeper> system) : m_system(std::move(system)) {}

bool AlertSound::beep() {
    if (m_system && m_system->beep()) {
        return true;
    }
    QApplication::beep();
    return true;
}

} // namespace vistrel
