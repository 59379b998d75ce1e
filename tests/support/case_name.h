#pragma once

#include <string>

namespace vistrel::test {

// Names a TEST_P row after its `name` field in test listings, instead of an index.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const {
        return std::string(info.param.name);
    }
};

} // namespace vistrel::test
