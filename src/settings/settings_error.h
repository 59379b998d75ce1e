#pragma once

#include <stdexcept>

namespace vistrel {

// Every failure of the settings file or of a stored text: the message names the file,
// the record and the cause, so the user can tell what went wrong.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vistrel
