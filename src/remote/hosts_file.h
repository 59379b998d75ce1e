#pragma once

#include "remote/host_url.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vistrel {

// The machines whose drives the rows may watch, from the plain-text file `hosts` beside the
// settings file: one a line, "NAME URL", optionally followed by "ca=FILE" (a private CA's
// certificates, for https); a word that begins with "#" starts a comment. The NAME "*" names a
// Prometheus server instead, whose machines all come into the lists (one such line at most). A bad
// line is named with its number and why, and the other lines still count. No message ever repeats a
// line's text, so that a password on it stays in the file.
struct RemoteHost {
    std::string name; // 1 to 16 letters, digits, ".", "_" or "-"
    HostUrl url;
    std::string caFile; // "" for the system's certificates alone; else a path
};

struct HostsLineError {
    int line = 0;
    std::string cause;
};

struct HostsText {
    std::vector<RemoteHost> hosts;
    std::optional<RemoteHost> server; // the "*" line, named "*"
    std::vector<HostsLineError> errors;
    bool holdsPassword() const;
};

inline constexpr std::size_t kMaxHostNameSize = 16;

// Whether a text is a host name as a hosts line must give it.
bool isHostName(std::string_view name);

// The hosts a text names. A relative ca=FILE is taken from `baseDir` (the hosts file's own
// directory, ending in its separator, or "").
HostsText parseHostsText(std::string_view text, std::string_view baseDir);

// The hosts file as the program reads it at start.
struct HostsFile {
    std::vector<RemoteHost> hosts;
    std::optional<RemoteHost> server;
    // One line each for stderr: the bad lines, or why the file as a whole was refused.
    std::vector<std::string> messages;
};

// Reads the hosts file at `path`. A missing file names no hosts and, unless `mustExist` (the
// user named it with --hosts), says nothing: the program is then exactly as without the
// feature. A file that holds a password and that others than its owner may read is refused
// whole, with a message that says what to run to make it the user's alone (chmod 600 it, on
// Linux), the way ssh treats a private key. The file is read only if it is a regular file of a
// sensible size.
HostsFile readHostsFile(const std::string& path, bool mustExist);

// Where users other than the owner may read the file at `path`, the command that makes it the
// user's alone, naming the file as `shown`; "" where it is private already, or cannot be
// examined. On Linux, "chmod 600 FILE" where its group or others may read it by its mode bits;
// on Windows, an icacls command where its access list lets anyone read it but its owner, the
// user, the system and the administrators. Throws nothing.
std::string commandToMakePrivate(const std::string& path, const std::string& shown);

inline constexpr std::size_t kMaxHostsFileSize = 1 << 20;

} // namespace vistrel
