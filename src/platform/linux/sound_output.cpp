#include "platform/linux/sound_output.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vistrel {
namespace {

// A sound server is there only where its socket answers: one left by a server that crashed, or
// named by a PULSE_SERVER that nothing listens on, refuses at once.
bool answers(const std::string& path) {
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// PULSE_SERVER: servers separated by blanks, each "unix:PATH", a bare "/PATH", or a network
// address ("tcp:host:port", "host"), any of them after a "{machine id}". A network server is
// not tried here (that could wait on the network); the beep's own failure tells of it.
bool pulseServerAnswers(std::string_view servers) {
    while (!servers.empty()) {
        const std::size_t start = servers.find_first_not_of(' ');
        if (start == std::string_view::npos) {
            break;
        }
        servers.remove_prefix(start);
        std::string_view server = servers.substr(0, servers.find(' '));
        servers.remove_prefix(server.size());
        if (server.starts_with('{')) {
            const std::size_t close = server.find('}');
            server =
                close == std::string_view::npos ? std::string_view() : server.substr(close + 1);
        }
        if (server.starts_with("unix:")) {
            server.remove_prefix(5);
        }
        if (server.starts_with('/')) {
            if (answers(std::string(server))) {
                return true;
            }
        } else if (!server.empty()) {
            return true;
        }
    }
    return false;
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
        // Named, it is the only server asked; a card may still serve through ALSA.
        if (pulseServerAnswers(places.pulseServer)) {
            return true;
        }
    } else if (!places.runtimeDir.empty() && (answers(places.runtimeDir + "/pulse/native") ||
                                              answers(places.runtimeDir + "/pipewire-0"))) {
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
