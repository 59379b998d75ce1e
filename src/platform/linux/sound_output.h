#pragma once

#include <string>
#include <string_view>

namespace vistrel {

// Whether an alert sound could be heard at all: a sound server of the session (PulseAudio or
// PipeWire) has its socket in the runtime directory or is named by PULSE_SERVER, or ALSA has
// a sound card. Where none is there, libasound, asked all the same, prints its failure on
// stderr at every alert; the caller rings the X bell instead.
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
