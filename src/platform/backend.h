#pragma once

#include "platform/beeper.h"
#include "platform/disk_space.h"
#include "platform/drive_catalog.h"
#include "platform/memory_status.h"

#include <memory>

namespace vistrel {

// This system's own sources of figures. Each OS folder defines these next to the class
// it makes; CMake compiles the folder of the OS being built for.
std::unique_ptr<MemorySource> makeMemorySource();
std::unique_ptr<DiskSpaceSource> makeDiskSpaceSource();
std::unique_ptr<DriveCatalog> makeDriveCatalog();
std::unique_ptr<Beeper> makeBeeper();

} // namespace vistrel
