#pragma once

namespace vistrel {

// The icons are compiled into the static UI library; a static library's resources must be
// registered by hand before first use. Safe to call more than once.
void initResources();

} // namespace vistrel
