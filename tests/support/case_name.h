#pragma once

#include <concepts>
#include <ostream>
#include <string>

namespace vistrel::test {

// The base of a table's row: its name, first in the row's braces (`{"LabelThatFits", ...}`),
// which names the row in test listings (CaseName) and in a failure's message (PrintTo),
// instead of a dump of the row's bytes.
struct NamedCase {
    const char* name;
};

// Found through the row's base, and chosen over GoogleTest's own printer, which would print
// the bytes: a row prints as its name.
template <std::derived_from<NamedCase> Case> void PrintTo(const Case& row, std::ostream* os) {
    *os << row.name;
}

// Names a TEST_P row after its `name` field in test listings, instead of an index.
struct CaseName {
    template <typename Info> std::string operator()(const Info& info) const {
        return std::string(info.param.name);
    }
};

} // namespace vistrel::test
