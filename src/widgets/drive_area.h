#pragma once

#include "settings/record_map.h"

#include <QObject>
#include <QSize>

#include <array>
#include <functional>
#include <string>

class QWidget;

namespace vistrel {

class DriveRow;

// The main window's four drive rows, below the memory area: made at their design places and in
// the design's focus order (the four drive lists, then the four sliders, then the four beep
// boxes), moved to make room for a large desktop font, stretched with the window. Each row
// applies what the core decided for it; the window owns the sampler, the timers and the beep.
class DriveArea final : public QObject {
    Q_OBJECT
public:
    using Rows = std::array<DriveRow*, kDriveRowCount>;

    // The rows on `client`, figures grouped with `groupSeparator`; while `paused` says so, their
    // words say that disk sampling is stopped.
    DriveArea(QWidget& client, const std::string& groupSeparator,
              const std::function<bool()>& paused, QObject* parent = nullptr);

    const Rows& rows() const { return m_rows; }
    // Row 1 to 4, as the settings number them.
    DriveRow& row(int number) const;

    // The room the drive lists need beyond their design size for the desktop's font (none: a
    // null size), and the rows moved to make it (see DriveRow::layOut).
    QSize roomForFont() const;
    void layOut(QSize room);
    // The stretched controls (bars and sliders) take the given width in pixels.
    void stretchTo(int width);

Q_SIGNALS:
    // The user or the settings chose another drive in a row.
    void driveChanged();
    // A row's threshold or beep box changed.
    void controlChanged();

private:
    Rows m_rows{};
};

} // namespace vistrel
