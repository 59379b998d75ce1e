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

RowUpdate refreshRow(const std::optional<DiskFigures>& figures) {
    if (!figures) {
        return unavailableRow();
    }
    RowUpdate row;
    std::int64_t total = figures->totalBytes;
    row.barMax = total;
    row.barValue = figures->freeBytes;
    row.sliderMax = total;
    row.total = Figure{true, total};
    return row;
}

RowUpdate tickRow(const std::optional<DiskFigures>& figures, std::int64_t threshold, int beepBox) {
    if (!figures) {
        return unavailableRow();
    }
    RowUpdate row;
    std::int64_t total = figures->totalBytes;
    std::int64_t used = figures->usedBytes();
    row.barMax = total;
    row.barValue = used;
    row.used = Figure{true, used};
    row.sliderMax = total;
    row.alarm = threshold < used;
    row.colour = row.alarm ? FigureColour::Red : FigureColour::Black;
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

RowUpdates DiskSampler::refresh(const std::array<std::string_view, kDriveRowCount>& driveTexts) {
    RowUpdates updates;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        std::optional<DiskFigures> figures = query(driveTexts[i]);
        RowUpdate& row = updates[i];
        RowState& state = m_rows[i];
        row = refreshRow(figures);
        if (!row.available) {
            state = RowState{true, false};
            continue;
        }
        if (state.figuresUnavailable) {
            row.used = Figure{true, figures->usedBytes()};
            state.figuresUnavailable = false;
        }
    }
    return updates;
}

RowUpdates DiskSampler::tick(const std::array<RowInput, kDriveRowCount>& rows) {
    RowUpdates updates;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        std::optional<DiskFigures> figures = query(rows[i].driveText);
        RowUpdate& row = updates[i];
        RowState& state = m_rows[i];
        row = tickRow(figures, rows[i].threshold, rows[i].beepBox);
        if (!row.available) {
            state = RowState{true, false};
            continue;
        }
        if (state.figuresUnavailable) {
            row.total = Figure{true, figures->totalBytes};
            state.figuresUnavailable = false;
        }
        row.alarmStarted = row.alarm && !state.alarm;
        state.alarm = row.alarm;
    }
    return updates;
}

} // namespace vistrel
