#pragma once

#include <QComboBox>

#include <string>
#include <vector>

namespace vistrel {

// A drive list: its entries come from the drive catalog, and its Drive is the text of the
// current selection, whose drive part ends at the first blank. Each entry shows as the host
// shows a drive text (a mount point's blanks as blanks); Drive is the entry as stored.
class DriveList final : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent = nullptr);

    // Replaces the entries, keeping the selection. A selected drive that is no longer listed
    // stays selected under its own text, so the row comes back when the drive does.
    void setEntries(const std::vector<std::string>& entries);

    // Selects the entry whose drive part is that of `text`; throws when none is listed (the
    // empty text included). Selecting another drive raises driveChanged before returning.
    void setDrive(const std::string& text);
    // Kept as a byte string so the disk sample reads it without converting on every tick.
    const std::string& drive() const { return m_drive; }

Q_SIGNALS:
    void driveChanged();

private:
    void onIndexChanged(int index);
    void syncDrive() { m_drive = currentData().toByteArray().toStdString(); }
    void addEntry(const std::string& entry);

    std::vector<std::string> m_entries;
    std::string m_drive;
    bool m_quiet = false;
};

} // namespace vistrel
