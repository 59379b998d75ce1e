/*
 * Turns the rows' inputs into the updates their controls apply. Refresh and tick both run through
 * sample, which differs only in whether it is given a time: ask fills the root paths and the
 * answers, figuresOf drops the answers that cannot be shown, and sampleRow writes what this round
 * alone decides. What depends on earlier rounds (the total's text, the start of an alarm, the time
 * left) is then added from the row's RowState, so ask must come first and the state is updated
 * last.
 */
#include "sampling/disk_sampler.h"

#include "sampling/digit_grouping.h"
#include "sampling/root_path.h"
#include "sampling/threshold_text.h"

#include <algorithm>
#include <utility>

namespace vistrel {

namespace {

// Clears `row` for the next update, its text buffers kept.
void clearRow(RowUpdate& row) {
    // The strings are moved out and back because assigning a fresh RowUpdate could give up their
    // buffers, and each round would then allocate again.
    std::string used = std::move(row.usedText);
    std::string total = std::move(row.totalText);
    std::string why = std::move(row.whyUnavailable);
    std::string note = std::move(row.note);
    row = RowUpdate{};
    used.clear();
    total.clear();
    why.clear();
    note.clear();
    row.usedText = std::move(used);
    row.totalText = std::move(total);
    row.whyUnavailable = std::move(why);
    row.note = std::move(note);
}

// Expects a row already cleared: barMax and slider stay empty, so the controls keep their ranges.
void showUnavailable(RowUpdate& row) {
    row.barValue = 0;
    row.usedText.assign(kUnavailableText);
    row.totalText.assign(kUnavailableText);
    row.colour = FigureColour::Black;
}

// What both operations show of an available drive.
void showFigures(RowUpdate& row, const DiskFigures& figures, std::int64_t threshold,
                 std::string_view groupSeparator) {
    const std::int64_t total = figures.totalBytes;
    const std::int64_t used = figures.usedBytes();
    row.barMax = total;
    row.barValue = used;
    // The floor of 1 matters below 10 bytes, where total / 10 is 0.
    row.slider = SliderRange{total, smallStep(total), largeStep(total),
                             std::max<std::int64_t>(1, total / 10)};
    groupDigits(used, groupSeparator, row.usedText);
    row.alarm = threshold < used;
    row.colour = row.alarm ? FigureColour::Red : FigureColour::Black;
    row.figures = figures;
}

void sayWhyUnavailable(RowUpdate& row, const DiskAnswer& answer, std::string_view driveText) {
    if (!answer.cause.empty()) {
        row.whyUnavailable.assign(answer.cause);
    } else if (answer.state == DiskAnswerState::NotResponding) {
        // Without a blank, find gives npos and substr takes the whole text; "/home 20 GB" gives
        // "/home is not responding".
        row.whyUnavailable.assign(driveText.substr(0, driveText.find(' '))); // the drive part
        row.whyUnavailable.append(" is not responding");
    }
}

// The refresh's update of a row, or with `beepBox` the tick's, written over `row`; the
// tick leaves the total to DiskSampler::sample.
void sampleRow(RowUpdate& row, const std::optional<DiskFigures>& figures, std::int64_t threshold,
               std::optional<int> beepBox, std::string_view groupSeparator) {
    clearRow(row);
    if (!figures) {
        showUnavailable(row);
        return;
    }
    showFigures(row, *figures, threshold, groupSeparator);
    if (beepBox) {
        row.beep = row.alarm && *beepBox == 1;
    } else {
        groupDigits(figures->totalBytes, groupSeparator, row.totalText);
    }
}

} // namespace

DiskSampler::DiskSampler(DiskSpaceSource& source, char separator, std::string groupSeparator)
    : DiskSampler(std::make_unique<DirectDiskAnswers>(source), separator,
                  std::move(groupSeparator)) {}

DiskSampler::DiskSampler(std::unique_ptr<DiskAnswers> answers, char separator,
                         std::string groupSeparator)
    : DiskSampler(*answers, separator, std::move(groupSeparator)) {
    // The delegated constructor has already bound m_source to the object; moving the pointer does
    // not move the object, so the reference stays good.
    m_owned = std::move(answers);
}

DiskSampler::DiskSampler(DiskAnswers& answers, char separator, std::string groupSeparator)
    : m_source(answers), m_separator(separator), m_groupSeparator(std::move(groupSeparator)) {
    for (std::size_t i = 0; i < m_rootPaths.size(); ++i) {
        m_rootPaths[i].reserve(256);
        m_rows[i].fillPath.reserve(256);
        // 19 digits and 6 separators of up to 4 bytes each.
        m_updates[i].usedText.reserve(64);
        m_updates[i].totalText.reserve(64);
    }
}

// With no shownTotal the next tick that has figures writes the total over "n/a", and with alarm
// false a drive that comes back above its threshold counts as a new alarm. The estimate restarts
// so that no line is drawn across the gap.
void DiskSampler::forget(RowState& state) {
    state.shownTotal.reset();
    state.alarm = false;
    state.fill.reset();
}

// Compares with the path that ask has just written, so it is right only after ask in the same
// round.
FillEstimate& DiskSampler::fillOf(std::size_t row) {
    RowState& state = m_rows[row];
    if (state.fillPath != m_rootPaths[row]) {
        state.fill.reset();
        state.fillPath.assign(m_rootPaths[row]);
    }
    return state.fill;
}

void DiskSampler::ask(const RowInputs& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rootPath(rows[i].driveText, m_separator, m_rootPaths[i]);
    }
    m_source.answer(m_rootPaths, m_answers);
}

std::optional<DiskFigures> DiskSampler::figuresOf(std::size_t row) const {
    // A filesystem of no size (/proc, /sys and their kind) is no drive: it reads as one that
    // cannot be queried, as a plain file does, not "0 of 0".
    if (m_answers[row].state != DiskAnswerState::Answered ||
        m_answers[row].figures.totalBytes <= 0) {
        return std::nullopt;
    }
    return m_answers[row].figures;
}

const RowUpdates& DiskSampler::sample(const RowInputs& rows,
                                      std::optional<FillEstimate::Clock::time_point> now) {
    const bool isTick = now.has_value();
    ask(rows);
    for (std::size_t i = 0; i < m_updates.size(); ++i) {
        const std::optional<DiskFigures> figures = figuresOf(i);
        RowUpdate& row = m_updates[i];
        RowState& state = m_rows[i];
        sampleRow(row, figures, rows[i].threshold,
                  isTick ? std::optional<int>(rows[i].beepBox) : std::nullopt, m_groupSeparator);
        if (!figures) {
            sayWhyUnavailable(row, m_answers[i], rows[i].driveText);
            forget(state);
            continue;
        }
        row.note.assign(m_answers[i].note);
        FillEstimate& fill = fillOf(i);
        // A refresh adds no sample but still reads the time left from those the ticks have
        // gathered.
        if (isTick) {
            fill.add(*now, *figures);
        }
        row.timeLeft =
            m_answers[i].availableSlope
                ? FillEstimate::timeToFullAt(static_cast<double>(figures->availableBytes),
                                             *m_answers[i].availableSlope)
                : fill.timeToFull();
        // state.alarm is left alone here: an alarm first seen by a refresh turns the row red, and
        // the next tick still reports it as started.
        if (!isTick) {
            state.shownTotal = figures->totalBytes; // the refresh always shows the total
            continue;
        }
        // An empty shownTotal differs from every total. Where the two are equal, totalText stays
        // empty and the label is left as it is.
        if (state.shownTotal != figures->totalBytes) {
            groupDigits(figures->totalBytes, m_groupSeparator, row.totalText);
            state.shownTotal = figures->totalBytes;
        }
        row.alarmStarted = row.alarm && !state.alarm;
        state.alarm = row.alarm;
    }
    return m_updates;
}

const RowUpdates& DiskSampler::refresh(const RowInputs& rows) {
    return sample(rows, std::nullopt);
}

const RowUpdates& DiskSampler::tick(const RowInputs& rows) {
    // The time is read once, before the drives are queried, so all rows' samples in a round share
    // it.
    return tickAt(rows, FillEstimate::Clock::now());
}

const RowUpdates& DiskSampler::tickAt(const RowInputs& rows, FillEstimate::Clock::time_point now) {
    return sample(rows, now);
}

} // namespace vistrel
