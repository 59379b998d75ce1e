#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// Whether an alert sound could be heard at all: a sound server of the session (PulseAudio or
// PipeWire) answers on its socket in the runtime directory or on the one PULSE_SERVER names
// (a network server named there counts as present), or ALSA has a sound card. A socket file
// that nothing listens on (a crashed server's) is no server. Where none is there, the caller
// rings the X bell instead.
struct SoundPlaces {
    std::string procRoot = "/proc";
    std::string runtimeDir;  // $XDG_RUNTIME_DIR, empty where unset
    std::string pulseServer; // $PULSE_SERVER, empty where unset
};

bool soundOutputPresent(const SoundPlaces& places);

// Whether the text of /proc/asound/cards lists a card (a line that starts with its number).
bool listsASoundCard(std::string_view cards);

// The places of this process's environment.
SoundPlaces soundPlacesOfThisProcess();

} // namespace vistrel
