#pragma once

#include <windows.h>

#include <string>

namespace vistrel::windows {

// What commandToMakePrivate decides from a file's security descriptor (its owner and its
// access list), apart from where the descriptor comes from: the file itself, or a test's
// descriptor for the cases that Wine cannot keep on a file. `user` is the account the program
// runs as, whom the command makes the file's only reader. "" where nobody but the owner, the
// user, the system and the administrators may read.
std::string commandToMakePrivate(PSECURITY_DESCRIPTOR descriptor, PSID user,
                                 const std::string& shown);

} // namespace vistrel::windows
