#include "platform/linux/sound_output.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace vistrel {
namespace {

bool isSocket(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::string envOr(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

bool listsASoundCard(std::string_view cards) {
    while (!cards.empty()) {
        const std::size_t end = cards.find('\n');
        std::string_view line = cards.substr(0, end);
        const std::size_t first = line.find_first_not_of(' ');
        if (first != std::string_view::npos && line[first] >= '0' && line[first] <= '9') {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        cards.remove_prefix(end + 1);
    }
    return false;
}

bool soundOutputPresent(const SoundPlaces& places) {
    if (!places.pulseServer.empty()) {
        return true;
    }
    if (!places.runtimeDir.empty() && (isSocket(places.runtimeDir + "/pulse/native") ||
                                       isSocket(places.runtimeDir + "/pipewire-0"))) {
        return true;
    }
    std::ifstream file(places.procRoot + "/asound/cards");
    const std::string cards((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    return listsASoundCard(cards);
}

SoundPlaces soundPlacesOfThisProcess() {
    SoundPlaces places;
    places.runtimeDir = envOr("XDG_RUNTIME_DIR");
    places.pulseServer = envOr("PULSE_SERVER");
    return places;
}

} // namespace vistrel
