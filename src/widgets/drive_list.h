#pragma once

#include "widgets/described.h"

#include <QComboBox>

#include <string>
#include <string_view>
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
    // The same, but a drive that is not listed now is selected under its own text, as one
    // that went away while the program ran: the row shows it as unavailable and comes back
    // with the drive. Throws only for a text without a drive part.
    void setDriveOrKeep(const std::string& text);
    // Whether the selection is a drive that is not listed now.
    bool keepsMissingDrive() const;
    // Whether an entry of the list has this drive part.
    bool lists(std::string_view drivePart) const;
    // The bytes of the selection as the catalog gave them (or as they were stored), never
    // passed through a conversion: the list decodes them for display only.
    const std::string& drive() const { return m_drive; }

    // What the row says of itself to a screen reader, as the list's accessible description
    // (its alarm, its figures in words), made when asked for.
    void setDescriber(Describer describe) { m_describe = std::move(describe); }
    QString description() const { return m_describe ? m_describe() : QString(); }
    bool hasDescriber() const { return static_cast<bool>(m_describe); }

    // The list drops down as wide as its longest entry, however narrow the box.
    void showPopup() override;

    // The list's size in the design, in pixels.
    static QSize designSize();
    // How much larger than `box`, in pixels, the list must be so that no entry that is whole
    // in the design size at the usual desktop font size is cut off at the current, larger one.
    // Nothing at that size or below, where the design size holds. A box grown by the answer
    // needs nothing more.
    QSize roomForFont(QSize box) const;

Q_SIGNALS:
    void driveChanged();

protected:
    // A text too long for the box shows its start and its end.
    void paintEvent(QPaintEvent* event) override;

private:
    void onIndexChanged(int index);
    void syncDrive();
    void keep(const std::string& text);

    class Entries;
    Entries* m_model; // owned as a child
    std::vector<std::string> m_entries;
    std::string m_kept; // the text of a selected drive that is not listed now
    std::string m_drive;
    bool m_quiet = false;
    Describer m_describe;
};

} // namespace vistrel
