#pragma once

#include "platform/disk_space.h"
#include "sampling/disk_answers.h"
#include "sampling/fill_estimate.h"
#include "settings/record_map.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vistrel {

// What a row's figures read while its drive cannot be queried (gone, unmounted, no medium).
inline constexpr std::string_view kUnavailableText = "n/a";

// The text colour of a row's two figures: Black is the palette's text colour (the theme's), Red
// the red that the row picks for the window's background (alarmColour).
enum class FigureColour : int { Black = 0, Red = 255 };

// A threshold slider's range, the drive's total, with the keyboard steps and tick marks that
// fit a drive of that size.
struct SliderRange {
    std::int64_t max = 0;
    std::int64_t smallStep = 0; // smallStep(max): 1 % of the drive, at least one byte
    std::int64_t largeStep = 0; // largeStep(max): 5 %
    std::int64_t tickEvery = 0; // a tick mark every tenth of the drive, at least every byte

    bool operator==(const SliderRange&) const = default;
};

// What one drive row's controls become, decided to the last text: the row only applies it. A
// field left empty (an empty text too) leaves its control alone. The row applies the fields
// in this order: the bar's range (before its value), the bar's value, the slider's range, the
// used figure, the total figure, the colour of both figures; the window sounds the beep after.
struct RowUpdate {
    std::optional<std::int64_t> barMax;
    std::int64_t barValue = 0;
    std::optional<SliderRange> slider;
    // The figure labels' new texts: the bytes in "#,0" form (groupDigits), or kUnavailableText.
    std::string usedText;
    std::string totalText;
    std::optional<FigureColour> colour;
    std::optional<DiskFigures> figures; // what the row's description says; none when unavailable
    bool alarm = false;                 // the used bytes are above the threshold
    bool beep = false;                  // sound one beep, after the rows before this one
    bool alarmStarted = false;          // alarm now, none on the last tick: ask for attention once
    // Unavailable, and why, for the figures' tooltip: the answer's own words where it has some
    // (a remote machine's, which name it), else "DRIVE is not responding" while the drive's
    // query has not come back; "" otherwise.
    std::string whyUnavailable;
    std::string note; // with figures, what the words add ("as of 12:04:31")
    // While the drive fills steadily: how long until it is full (FillEstimate); said after
    // the figures in the row's description.
    std::optional<std::chrono::seconds> timeLeft;
};

// A row as the refresh and the tick read it: its drive list's text, its threshold and its
// beep box.
struct RowInput {
    std::string_view driveText;
    std::int64_t threshold = 0;
    int beepBox = 0;
};

using RowUpdates = std::array<RowUpdate, kDriveRowCount>;
using RowInputs = std::array<RowInput, kDriveRowCount>;

// The refresh and the disk sample for the four rows, 1 to 4 in order, from one round of
// answers for the four root paths (with a DiskSpaceSource, each row queried on its own, so
// two rows on one drive are queried twice).
//
// Both operations show what a row's drive holds now: the bar's range and the slider's range
// become the total, the bar and the used figure the bytes in use, and both figures turn red
// while threshold < used bytes (compared as exact integers), Black otherwise. A refresh (at
// start, on a change of a drive list) also sets the total and never beeps; a tick beeps where
// the box is ticked (1). A greyed box (2) gives red without a beep. A row that cannot be
// queried is unavailable in both: its bar empty (Value 0, Max kept), both figures
// kUnavailableText, Black, no alarm, no beep, no figures; the slider keeps its range, so its
// threshold survives until the drive is back. A row without an answer (Pending), or whose
// drive has no size (a pseudo filesystem such as /proc), is unavailable; one whose query is
// NotResponding is too, with whyUnavailable saying so.
//
// It remembers what each row shows for what one round's figures cannot tell:
// - a tick sets the total where it differs from the one the row shows: a drive that comes
//   back after reading kUnavailableText, a filesystem mounted over the watched one or taken
//   off it, a volume that grew;
// - alarmStarted is set on the first tick of an alarm only, not on every tick of it; a
//   refresh neither starts nor ends one;
// - each tick's figures go into the row's FillEstimate, which starts afresh when the row's
//   root path changes or its drive cannot be read; both operations give its time left.
// The figures' digits are grouped with `groupSeparator`, the root paths found with the drive
// lists' `separator` (rootPath). The updates it gives stay the sampler's: each operation
// writes them over, so that it holds no heap storage per call once its root path and text
// buffers have grown.
class DiskSampler final {
public:
    DiskSampler(DiskSpaceSource& source, char separator, std::string groupSeparator);
    DiskSampler(DiskAnswers& answers, char separator, std::string groupSeparator);

    // Valid until the next operation.
    const RowUpdates& refresh(const RowInputs& rows);
    const RowUpdates& tick(const RowInputs& rows);
    // A tick taken at `now` (the rows' fill estimates count time by it): tests and benchmarks
    // give their own times.
    const RowUpdates& tickAt(const RowInputs& rows, FillEstimate::Clock::time_point now);

private:
    // Asks `answers`, and keeps them.
    DiskSampler(std::unique_ptr<DiskAnswers> answers, char separator, std::string groupSeparator);

    // Asks for the four rows' root paths at once; the answers land in m_answers.
    void ask(const RowInputs& rows);
    // The walk both operations share: ask, then each row's update and what it remembers; a
    // tick (`now` given) adds each row's figures to its fill estimate.
    const RowUpdates& sample(const RowInputs& rows,
                             std::optional<FillEstimate::Clock::time_point> now);
    std::optional<DiskFigures> figuresOf(std::size_t row) const;

    struct RowState {
        std::optional<std::int64_t> shownTotal; // none while the total reads n/a or "0"
        bool alarm = false;
        FillEstimate fill;
        std::string fillPath; // the root path whose samples `fill` holds
    };
    // What a row that cannot be read forgets.
    static void forget(RowState& state);
    // The row's estimate, started afresh where its root path is not the one it has samples of.
    FillEstimate& fillOf(std::size_t row);

    std::unique_ptr<DiskAnswers> m_owned; // the DirectDiskAnswers of a DiskSpaceSource
    DiskAnswers& m_source;
    char m_separator;
    std::string m_groupSeparator;
    std::array<std::string, kDriveRowCount> m_rootPaths;
    std::array<DiskAnswer, kDriveRowCount> m_answers{};
    std::array<RowState, kDriveRowCount> m_rows{};
    RowUpdates m_updates;
};

} // namespace vistrel
