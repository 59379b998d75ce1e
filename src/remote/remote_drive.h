#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// How a drive list, a row and the settings file name a filesystem of another machine:
// "NAME:MOUNT" ("nas:/srv/media"), the mount point escaped as the mount table escapes it (a
// blank as "\040", a backslash as "\134"), so that the drive part ends at its first blank as a
// local one does. Where that is too long for a record, "NAME:#" and ten hex digits of a digest
// of the mount point stand for it, and are found again in the machine's next answer. A machine
// that a Prometheus server names may have a longer name, with a port ("web-03:9100:/srv"); where
// its short form would not fit either, "*:#" and sixteen hex digits of a digest of the whole
// drive part stand for it.
struct RemoteDrive {
    std::string host;
    std::string mount; // unescaped: as the exporter names it

    bool operator==(const RemoteDrive&) const = default;
};

// Whether a drive part names a remote filesystem, in its full or its short form: a host name
// (hosts file rules) or a server's machine name (isMachineName), a colon, then "/" or "#". No
// local drive part has that form: Linux's begin with "/" or a stable name's "LABEL=", Windows'
// with a drive letter and ":\" or "\\".
bool isRemoteDrivePart(std::string_view drivePart);
bool isRemoteShortName(std::string_view drivePart);

std::string remoteDrivePart(std::string_view host, std::string_view mount);

// The host and mount point of a drive part in the full form, or of a row's root path (the
// drive part and a separator, '/' or '\\'); none for anything else, the short form included.
std::optional<RemoteDrive> parseRemoteDrive(std::string_view drivePartOrRootPath);

// The order of other machines' drives in a drive list: host by host, the hosts in order of
// their names, each host's mounts in order of their paths. Both compare as a person reads them:
// a run of digits by its number (web-9 before web-10), a letter whatever its case, and "/"
// before any other character, so that the mounts under a mount follow it (/srv, /srv/a,
// /srv-old). Texts that read the same (web-03, web-3) then compare byte for byte.
bool listsBefore(const RemoteDrive& a, const RemoteDrive& b);

// The short form of a remote drive part: "NAME:#" and a digest of the mount point, or where that
// is longer than a host name's allows, "*:#" and a digest of the whole drive part.
std::string remoteShortName(std::string_view host, std::string_view mount);
// The host a short form names ("" where the text is none; "*" for a server's machine whose name
// is too long to be kept).
std::string_view shortNameHost(std::string_view shortName);

// Whether a text can name a machine that a Prometheus server scrapes: 1 to kMaxMachineNameSize
// letters, digits, ".", "_", "-", ":", "[" or "]", not ending in ":" (a host name of the hosts
// file is one too).
bool isMachineName(std::string_view name);
inline constexpr std::size_t kMaxMachineNameSize = 64;

} // namespace vistrel
