#pragma once

#include <stdexcept>
#include <string>

namespace vistrel {

// What stands in the way where the settings file cannot be used: it decides the one remedy the
// user is given.
enum class SettingsProblem {
    Other,    // a failure of the file system itself (an I/O error): no remedy of the user's
    Access,   // the file or its directory cannot be written or created here
    NotAFile, // something other than a settings file stands at its path (a directory, a pipe,
              // a device, another user's symbolic link, a link that leads nowhere)
    NoSpace,  // the file system or the user's quota is full
};

// Every failure of the settings file or of a stored text: the message names the file,
// the record and the cause, so the user can tell what went wrong.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const std::string& what,
                           SettingsProblem problem = SettingsProblem::Other)
        : std::runtime_error(what), m_problem(problem) {}
    SettingsProblem problem() const { return m_problem; }

private:
    SettingsProblem m_problem;
};

} // namespace vistrel
