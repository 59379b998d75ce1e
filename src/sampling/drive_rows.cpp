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
    : m_direct(std::in_place, source), m_source(*m_direct), m_separator(separator) {
    for (std::string& path : m_rootPaths) {
        path.reserve(256);
    }
}

DiskSampler::DiskSampler(DiskAnswers& answers, char separator)
    : m_source(answers), m_separator(separator) {
    for (std::string& path : m_rootPaths) {
        path.reserve(256);
    }
}

void DiskSampler::ask(const std::array<std::string_view, kDriveRowCount>& driveTexts) {
    for (std::size_t i = 0; i < driveTexts.size(); ++i) {
        rootPath(driveTexts[i], m_separator, m_rootPaths[i]);
    }
    m_source.answer(m_rootPaths, m_answers);
}

std::optional<DiskFigures> DiskSampler::figuresOf(std::size_t row) const {
    if (m_answers[row].state != DiskAnswerState::Answered) {
        return std::nullopt;
    }
    return m_answers[row].figures;
}

RowUpdates DiskSampler::refresh(const std::array<std::string_view, kDriveRowCount>& driveTexts) {
    ask(driveTexts);
    RowUpdates updates;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        std::optional<DiskFigures> figures = figuresOf(i);
        RowUpdate& row = updates[i];
        RowState& state = m_rows[i];
        row = refreshRow(figures);
        if (!row.available) {
            row.notResponding = m_answers[i].state == DiskAnswerState::NotResponding;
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
    std::array<std::string_view, kDriveRowCount> driveTexts;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        driveTexts[i] = rows[i].driveText;
    }
    ask(driveTexts);
    RowUpdates updates;
    for (std::size_t i = 0; i < updates.size(); ++i) {
        std::optional<DiskFigures> figures = figuresOf(i);
        RowUpdate& row = updates[i];
        RowState& state = m_rows[i];
        row = tickRow(figures, rows[i].threshold, rows[i].beepBox);
        if (!row.available) {
            row.notResponding = m_answers[i].state == DiskAnswerState::NotResponding;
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
