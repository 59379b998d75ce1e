#pragma once

#include <string>

namespace vistrel {

// Facts of the host system that the settings and the drive rows need.
namespace host {

// The current directory as the system reports it: a root with its trailing separator,
// any other directory without one. Throws std::runtime_error when it cannot be read.
std::string currentDirectory();

// The separator placed between a directory and a file name.
char pathSeparator();

// The drive a first start watches in every row: the system drive.
std::string systemDrive();

} // namespace host
} // namespace vistrel
