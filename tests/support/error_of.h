#pragma once

#include "settings/settings_error.h"

#include <string>

namespace vistrel::test {

// The message of the SettingsError that action throws, or "" when it throws none; any other
// exception goes on to fail the test.
template <typename Action> std::string errorOf(Action&& action) {
    try {
        action();
    } catch (const SettingsError& error) {
        return error.what();
    }
    return "";
}

} // namespace vistrel::test
