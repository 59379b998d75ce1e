#pragma once

#include "settings/settings_snapshot.h"

namespace vistrel::test {

// A settings target that takes every value the load gives it and hands it back to the save.
using HeldSettings = SettingsSnapshot;

} // namespace vistrel::test
