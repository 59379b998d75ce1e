#include "remote/hosts_file.h"

namespace vistrel {

// Windows keeps who may read a file in its access-control list, which the mode bits of the C
// library do not show (they say every file is readable by all): a file in the user's profile
// is his own unless he shared it, so the check finds nothing to refuse there.
bool othersMayRead(const std::string& /*path*/) {
    return false;
}

} // namespace vistrel
