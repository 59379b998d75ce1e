#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// How a drive row says when its drive will be full: "full in about 40 minutes", "full in
// about 3.5 hours", "full in about 2 days"; at most two significant digits, in whole minutes
// below an hour, in hours below a day, else in days. Below a minute, "full in less than a
// minute".
std::string timeLeftText(std::chrono::seconds left, std::string_view decimalSeparator = ".");

// A drive's figures in words (describeDrive) with the time left after them, where there is
// one: "...; 9.00 MiB available to you, 9.00 MiB free; full in about 40 minutes".
std::string withTimeLeft(std::string description, std::optional<std::chrono::seconds> left,
                         std::string_view decimalSeparator = ".");

} // namespace vistrel
