#include "sampling/disk_sampler.h"

#include "sampling/digit_grouping.h"
#include "sampling/root_path.h"

#include <utility>

namespace vistrel {

namespace {

RowUpdate unavailableRow() {
    RowUpdate row;
    row.available = false;
    row.barValue = 0;
    row.used = Figure{false, 0};
    row.total = Figure{false, 0};
    row.colour = FigureColour::Black;
    return row;
}

} // namespace

std::string figureText(const Figure& figure, std::string_view groupSeparator) {
    return figure.available ? groupDigits(figure.bytes, groupSeparator)
                            : std::string(kUnavailableText);
}

namespace {

// What both operations show of an available drive.
RowUpdate shownRow(const DiskFigures& figures, std::int64_t threshold) {
    RowUpdate row;
    const std::int64_t total = figures.totalBytes;
    const std::int64_t used = figures.usedBytes();
    row.barMax = total;
    row.barValue = used;
    row.sliderMax = total;
    row.used = Figure{true, used};
    row.alarm = threshold < used;
    row.colour = row.alarm ? FigureColour::Red : FigureColour::Black;
    row.figures = figures;
    return row;
}

} // namespace

RowUpdate refreshRow(const std::optional<DiskFigures>& figures, std::int64_t threshold) {
    if (!figures) {
        return unavailableRow();
    }
    RowUpdate row = shownRow(*figures, threshold);
    row.total = Figure{true, figures->totalBytes};
    return row;
}

RowUpdate tickRow(const std::optional<DiskFigures>& figures, std::int64_t threshold, int beepBox) {
    if (!figures) {
        return unavailableRow();
    }
    RowUpdate row = shownRow(*figures, threshold);
    row.beep = row.alarm && beepBox == 1;
    return row;
}

DiskSampler::DiskSampler(DiskSpaceSource& source, char separator)
    : DiskSampler(std::make_unique<DirectDiskAnswers>(source), separator) {}

DiskSampler::DiskSampler(std::unique_ptr<DiskAnswers> answers, char separator)
    : DiskSampler(*answers, separator) {
    m_owned = std::move(answers);
}

DiskSampler::DiskSampler(DiskAnswers& answers, char separator)
    : m_source(answers), m_separator(separator) {
    for (std::size_t i = 0; i < m_rootPaths.size(); ++i) {
        m_rootPaths[i].reserve(256);
        m_rows[i].fillPath.reserve(256);
    }
}

void DiskSampler::forget(RowState& state) {
    state.shownTotal.reset();
    state.alarm = false;
    state.fill.reset();
}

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

RowUpdates DiskSampler::sample(const RowInputs& rows,
                               std::optional<FillEstimate::Clock::time_point> now) {
    const bool isTick = now.has_value();
    ask(rows);
    RowUpdates updates;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        const std::optional<DiskFigures> figures = figuresOf(i);
        RowUpdate& row = updates[i];
        RowState& state = m_rows[i];
        row = isTick ? tickRow(figures, rows[i].threshold, rows[i].beepBox)
                     : refreshRow(figures, rows[i].threshold);
        if (!figures) {
            row.notResponding = m_answers[i].state == DiskAnswerState::NotResponding;
            row.cause = m_answers[i].cause;
            forget(state);
            continue;
        }
        FillEstimate& fill = fillOf(i);
        if (isTick) {
            fill.add(*now, *figures);
        }
        row.timeLeft = fill.timeToFull();
        if (!isTick) {
            state.shownTotal = figures->totalBytes; // the refresh always shows the total
            continue;
        }
        if (state.shownTotal != figures->totalBytes) {
            row.total = Figure{true, figures->totalBytes};
            state.shownTotal = figures->totalBytes;
        }
        row.alarmStarted = row.alarm && !state.alarm;
        state.alarm = row.alarm;
    }
    return updates;
}

RowUpdates DiskSampler::refresh(const RowInputs& rows) {
    return sample(rows, std::nullopt);
}

RowUpdates DiskSampler::tick(const RowInputs& rows) {
    return tickAt(rows, FillEstimate::Clock::now());
}

RowUpdates DiskSampler::tickAt(const RowInputs& rows, FillEstimate::Clock::time_point now) {
    return sample(rows, now);
}

} // namespace vistrel
