#pragma once

#include <cstdint>
#include <string>

namespace vistrel {

// The window's drive rows, each with its drive, threshold and beep box records below: the
// sampler, the notices and the load and save all count them by this.
inline constexpr int kDriveRowCount = 4;

} // namespace vistrel

namespace vistrel::records {

// What each record of the settings file holds. Record 1 is reserved and never read or written;
// records after 17 are left as they are. Rows are the drive rows 1 to 4.
inline constexpr int kFirst = 2; // the first record the load reads and the recovery writes
// The last of them. The close saves kFirst to 15, and 16 and 17 only where the file lacks
// them: those belong to the Sample Rates dialog.
inline constexpr int kLast = 17;

constexpr int drive(int row) {
    return 1 + row;
} // 2..5: the drive list's selection text
constexpr int threshold(int row) {
    return 5 + row;
} // 6..9: alarm threshold in bytes used
inline constexpr int kHeight = 10; // window height in twips (outer frame)
inline constexpr int kWidth = 11;  // window width in twips (outer frame)
constexpr int beepBox(int row) {
    return 11 + row;
} // 12..15: 0 unticked, 1 ticked
inline constexpr int kMemoryInterval = 16; // memory sample interval in milliseconds
inline constexpr int kDiskInterval = 17;   // disk sample interval in seconds

inline constexpr std::int64_t kDefaultThreshold = 1;
inline constexpr float kDefaultHeight = 6045.0f;
inline constexpr float kDefaultWidth = 5790.0f;
// The largest window height or width the load takes and the save writes (694 inches): one
// limit for both, so whatever the close stores, the next start loads.
inline constexpr float kMaxWindowSize = 1.0e6f;
inline constexpr std::int16_t kDefaultBeepBox = 0;
inline constexpr std::int32_t kDefaultMemoryIntervalMs = 500;
inline constexpr std::int32_t kDefaultDiskIntervalS = 3;

// The text the recovery writes into record n (kFirst to kLast): the system drive ("/" on
// Linux, "C:" or the like on Windows) for the drive records, so that a first start works on
// any machine, and the numberText of the default for the others.
std::string defaultText(int record, const std::string& systemDrive);

} // namespace vistrel::records
