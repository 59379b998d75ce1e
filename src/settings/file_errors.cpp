/*
 * Turns a failed open or save into a thrown SettingsError that names the quoted path and cause and
 * carries the problem's kind; neither function returns.
 */
#include "settings/file_errors.h"

#include "settings/message_text.h"

namespace vistrel {

void cannotOpen(const std::string& path, const std::string& cause, SettingsProblem problem) {
    throw SettingsError("Cannot open the settings file " + quotedText(path) + ": " + cause,
                        problem);
}

void cannotSave(const std::string& path, const std::string& cause, SettingsProblem problem) {
    throw SettingsError("Cannot save the settings file " + quotedText(path) + ": " + cause,
                        problem);
}

} // namespace vistrel
