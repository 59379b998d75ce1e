/*
 * Turns each drive row's disk query into a RowUpdate with the bar, figures, colour and alarm to
 * show. DiskSampler builds the root path, asks the source and passes the optional figures to
 * refreshRow or tickRow, which work from their arguments alone. Between passes it keeps a RowState
 * per row, so that a tick sends the total only when it changed and marks the moment an alarm
 * begins.
 */
#include "sampling/drive_rows.h"

#include "sampling/digit_grouping.h"
#include "sampling/root_path.h"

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
    // Strictly above: with a threshold of 100, 100 bytes used stays black and 101 turns red.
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

// Leaves row.total unset for an available drive; DiskSampler::tick fills it in when it differs
// from the one last shown.
RowUpdate tickRow(const std::optional<DiskFigures>& figures, std::int64_t threshold, int beepBox) {
    if (!figures) {
        return unavailableRow();
    }
    RowUpdate row = shownRow(*figures, threshold);
    // Holds on every tick spent above the threshold, unlike alarmStarted, which marks only the
    // first.
    row.beep = row.alarm && beepBox == 1;
    return row;
}

DiskSampler::DiskSampler(DiskSpaceSource& source, char separator)
    : m_source(source), m_separator(separator) {
    m_rootPath.reserve(256);
}

std::optional<DiskFigures> DiskSampler::query(std::string_view driveText) {
    rootPath(driveText, m_separator, m_rootPath);
    DiskFigures figures;
    if (!m_source.query(m_rootPath, figures)) {
        return std::nullopt;
    }
    return figures;
}

RowUpdates DiskSampler::refresh(const std::array<RowInput, kDriveRowCount>& rows) {
    RowUpdates updates;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        const std::optional<DiskFigures> figures = query(rows[i].driveText);
        RowState& state = m_rows[i];
        updates[i] = refreshRow(figures, rows[i].threshold);
        if (!figures) {
            // Forgets the total and alarm of an unreadable drive, so that the next good reading is
            // not compared with stale values.
            state = RowState{};
            continue;
        }
        // Recorded so that the next tick does not send the same total again. The alarm state stays
        // as it was, leaving tick to report a start.
        state.shownTotal = figures->totalBytes;
    }
    return updates;
}

RowUpdates DiskSampler::tick(const std::array<RowInput, kDriveRowCount>& rows) {
    RowUpdates updates;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        const std::optional<DiskFigures> figures = query(rows[i].driveText);
        RowUpdate& row = updates[i];
        RowState& state = m_rows[i];
        row = tickRow(figures, rows[i].threshold, rows[i].beepBox);
        if (!figures) {
            state = RowState{};
            continue;
        }
        if (state.shownTotal != figures->totalBytes) {
            row.total = Figure{true, figures->totalBytes};
            state.shownTotal = figures->totalBytes;
        }
        // Must come before state.alarm is overwritten: two ticks in a row above the threshold give
        // true, then false.
        row.alarmStarted = row.alarm && !state.alarm;
        state.alarm = row.alarm;
    }
    return updates;
}

} // namespace vistrel
