#include "platform/windows/wide_text.h"
#include "remote/hosts_file.h"
#include "remote/windows/access_list.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <vector>

namespace vistrel {
namespace windows {
namespace {

struct LocalDeleter {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// The accounts that may read a private file as the owner does: a file in the user's profile
// inherits exactly these, and OpenSSH takes them as private for a key.
bool isTrusted(PSID sid, PSID owner, PSID user) {
    return (owner != nullptr && ::EqualSid(sid, owner)) ||
           (user != nullptr && ::EqualSid(sid, user)) || ::IsWellKnownSid(sid, WinLocalSystemSid) ||
           ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
           ::IsWellKnownSid(sid, WinCreatorOwnerRightsSid);
}

std::string sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) {
        return {};
    }
    const std::unique_ptr<void, LocalDeleter> held(text);
    return toUtf8(text);
}

// The user as icacls takes him: DOMAIN\name, or *SID where the name cannot be found.
std::string accountText(PSID user) {
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use{};
    if (::LookupAccountSidW(nullptr, user, name, &nameSize, domain, &domainSize, &use)) {
        const std::string account = toUtf8(name);
        return domainSize > 0 ? toUtf8(domain) + "\\" + account : account;
    }
    return "*" + sidText(user);
}

constexpr ACCESS_MASK kReadRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL | MAXIMUM_ALLOWED;

} // namespace

std::string commandToMakePrivate(PSECURITY_DESCRIPTOR descriptor, PSID user,
                                 const std::string& shown) {
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    PSID owner = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) ||
        !::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted)) {
        return {};
    }
    // No access list at all lets everyone do everything; an empty one lets nobody.
    const bool noList = !present || dacl == nullptr;
    bool shared = noList;
    std::vector<std::string> granted; // the other readers that the file's own entries name
    for (DWORD i = 0; !noList && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry)) {
            continue;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        // Entries that only folders' children inherit say nothing of the file itself; a
        // denial cannot make a reader of anyone.
        if ((header->AceFlags & INHERIT_ONLY_ACE) != 0 ||
            (header->AceType != ACCESS_ALLOWED_ACE_TYPE &&
             header->AceType != ACCESS_ALLOWED_CALLBACK_ACE_TYPE)) {
            continue;
        }
        // The callback entry has the same layout as the plain one up to its SID.
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = &allowed->SidStart;
        if ((allowed->Mask & kReadRights) == 0 || isTrusted(sid, owner, user)) {
            continue;
        }
        shared = true;
        if ((header->AceFlags & INHERITED_ACE) == 0) {
            granted.push_back("*" + sidText(sid));
        }
    }
    if (!shared) {
        return {};
    }
    // Inherited entries go with the inheritance; the file's own ones are named, by SID, which
    // every language of Windows takes alike.
    std::string command =
        "icacls " + shown + " /inheritance:r /grant:r \"" + accountText(user) + ":F\"";
    if (!granted.empty()) {
        command += " /remove:g";
        for (const std::string& sid : granted) {
            command += " " + sid;
        }
    }
    return command;
}

} // namespace windows

std::string commandToMakePrivate(const std::string& path, const std::string& shown) {
    const std::optional<std::wstring> wide = windows::toWide(path);
    if (!wide) {
        return {};
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(wide->c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    const std::unique_ptr<void, windows::LocalDeleter> heldDescriptor(descriptor);
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD size = 0;
    const bool known = ::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != 0;
    ::CloseHandle(token);
    if (!known) {
        return {};
    }
    return windows::commandToMakePrivate(
        descriptor, reinterpret_cast<const TOKEN_USER*>(buffer)->User.Sid, shown);
}

} // namespace vistrel
