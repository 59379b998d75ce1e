#include "widgets/drive_list.h"

#include "platform/host.h"
#include "settings/drive_text.h"
#include "settings/message_text.h"
#include "widgets/accessibility.h"
#include "widgets/shown_log.h"
#include "widgets/twips.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QAccessible>
#include <QListView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace vistrel {

// The entries as the list shows them: the catalog's, then at most one kept drive. A fleet's
// list holds thousands: a refill replaces them all at once, one reset of the model, where the
// combo box's own model would tell the box, its view and a screen reader of each row.
class DriveList::Entries final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(m_shown.size()) ||
            (role != Qt::DisplayRole && role != Qt::EditRole)) {
            return {};
        }
        return m_shown[static_cast<std::size_t>(index.row())];
    }
    void reset(const std::vector<std::string>& entries, const std::string* kept) {
        beginResetModel();
        m_shown.clear();
        m_shown.reserve(entries.size() + 1);
        for (const std::string& entry : entries) {
            m_shown.push_back(shown(entry));
        }
        if (kept != nullptr) {
            m_shown.push_back(shown(*kept));
        }
        endResetModel();
    }
    void append(const std::string& entry) {
        const int row = static_cast<int>(m_shown.size());
        beginInsertRows({}, row, row);
        m_shown.push_back(shown(entry));
        endInsertRows();
    }
    void removeLast() {
        const int row = static_cast<int>(m_shown.size()) - 1;
        beginRemoveRows({}, row, row);
        m_shown.pop_back();
        endRemoveRows();
    }

private:
    static QString shown(const std::string& entry) {
        return QString::fromStdString(host::driveDisplayText(entry));
    }
    std::vector<QString> m_shown;
};

DriveList::DriveList(QWidget* parent) : QComboBox(parent), m_model(new Entries(this)) {
    installAccessibility();
    setEditable(false);
    setModel(m_model);
    // One line each, in one font: the popup lays out thousands without asking each its size.
    if (auto* list = qobject_cast<QListView*>(view())) {
        list->setUniformItemSizes(true);
    }
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::onIndexChanged);
    // The box is narrow: the whole text of the drive shows as its tooltip. A screen reader
    // hears the drive in the list's name.
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        setToolTip(text);
        QAccessibleEvent named(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    });
}

namespace {
// The usual desktop font size, in points: the design's boxes hold their texts up to it.
constexpr double kUsualPoints = 10;
} // namespace

QSize DriveList::designSize() {
    return twipsRect(0, 0, 1215, 315).size();
}

QSize DriveList::roomForFont(QSize box) const {
    const QFont current = font();
    if (current.pointSizeF() <= kUsualPoints) {
        return {0, 0};
    }
    QFont usual = current;
    usual.setPointSizeF(kUsualPoints);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const auto boxFor = [&](const QFont& f, const QString& text) {
        const QFontMetrics metrics(f);
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                         QSize(metrics.horizontalAdvance(text), metrics.height()),
                                         this);
    };
    // What the entries need follows from the font and the design size alone, never from the
    // box asked about: a box grown by the answer needs nothing more. The height is the whole
    // height the style gives the font; keeping only the growth over the usual size would cut
    // off a font that is taller than the design's box already at the usual size.
    const int designWidth = designSize().width();
    int width = 0;
    int height = 0;
    for (int i = 0; i < count(); ++i) {
        const QString text = itemText(i);
        const QSize now = boxFor(current, text);
        // An entry too wide for the design's box at the usual size is cut off there too; its
        // tooltip shows it whole.
        if (boxFor(usual, text).width() <= designWidth) {
            width = std::max(width, now.width());
        }
        height = std::max(height, now.height());
    }
    return {std::max(0, width - box.width()), std::max(0, height - box.height())};
}

void DriveList::showPopup() {
    QAbstractItemView* list = view();
    const int scrollBar =
        count() > maxVisibleItems() ? list->verticalScrollBar()->sizeHint().width() : 0;
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + scrollBar);
    QComboBox::showPopup();
}

void DriveList::paintEvent(QPaintEvent* /*event*/) {
    // The box is narrow: a text that does not fit loses its middle, not its end, which is what
    // tells two mounts under the same parent apart (/media/kim/DISK_ONE, …/DISK_TWO).
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText =
        fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void DriveList::setEntries(const std::vector<std::string>& entries) {
    if (entries == m_entries && count() >= static_cast<int>(entries.size())) {
        return;
    }
    const std::string selected = drive();
    const QString shownBefore = currentText();
    // The entries are replaced, the selection with them: a screen reader would hear the drive
    // go and come back at every change of the catalog (a look that answered late, another drive
    // plugged in). It hears what changed once, below.
    std::optional<QuietAccessibility> quiet(std::in_place, *this);
    m_entries = entries;
    m_quiet = true;
    int keep = -1;
    if (!selected.empty()) {
        const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
            return host::sameDrive(drivePart(entry), drivePart(selected));
        });
        keep = found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
    }
    // A drive that is gone for now keeps its text selected, so the row can say so.
    const bool kept = keep < 0 && !selected.empty();
    if (kept) {
        m_kept = selected;
        keep = static_cast<int>(entries.size());
    }
    m_model->reset(m_entries, kept ? &m_kept : nullptr);
    setCurrentIndex(keep);
    m_quiet = false;
    syncDrive();
    quiet.reset();
    if (currentText() != shownBefore && QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, currentText());
        QAccessible::updateAccessibility(&changed);
    }
    if (shownLog().isInfoEnabled()) {
        QStringList shown;
        for (int i = 0; i < count(); ++i) {
            shown << itemText(i);
        }
        qCInfo(shownLog).noquote().nospace()
            << accessibleName() << " offers\t" << shown.join(QLatin1Char('\t'));
    }
    // An entry whose label changed is the same drive: no change of selection to report,
    // unless the kept selection is now a different text.
    if (keep >= 0 && drive() != selected) {
        Q_EMIT driveChanged();
    }
}

void DriveList::setDrive(const std::string& text) {
    const std::string_view part = drivePart(text);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        return !part.empty() && host::sameDrive(drivePart(entry), part);
    });
    if (found == m_entries.end()) {
        throw std::invalid_argument("no drive " + quotedText(text) + " on this system");
    }
    // Drop a kept entry of a vanished drive: the user picked one that is present.
    const int index = static_cast<int>(found - m_entries.begin());
    if (count() > static_cast<int>(m_entries.size())) {
        const QSignalBlocker block(this);
        const int wasIndex = currentIndex();
        m_model->removeLast();
        if (wasIndex == count()) {
            setCurrentIndex(-1);
        }
    }
    setCurrentIndex(index); // raises driveChanged through onIndexChanged when it differs
    syncDrive();
}

bool DriveList::lists(std::string_view part) const {
    return !part.empty() && std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        return host::sameDrive(drivePart(entry), part);
    });
}

void DriveList::setDriveOrKeep(const std::string& text) {
    const std::string_view part = drivePart(text);
    if (part.empty()) {
        throw std::invalid_argument("no drive " + quotedText(text) + " on this system");
    }
    if (lists(part)) {
        setDrive(text);
    } else {
        keep(text);
    }
}

void DriveList::keep(const std::string& text) {
    const std::string before = m_drive;
    m_quiet = true;
    if (count() > static_cast<int>(m_entries.size())) {
        m_model->removeLast();
    }
    m_kept = text;
    m_model->append(text);
    setCurrentIndex(count() - 1);
    m_quiet = false;
    syncDrive();
    if (m_drive != before) {
        Q_EMIT driveChanged();
    }
}

bool DriveList::keepsMissingDrive() const {
    return currentIndex() >= static_cast<int>(m_entries.size());
}

void DriveList::syncDrive() {
    const int index = currentIndex();
    if (index < 0) {
        m_drive.clear();
    } else if (index < static_cast<int>(m_entries.size())) {
        m_drive = m_entries[static_cast<std::size_t>(index)];
    } else {
        m_drive = m_kept;
    }
}

void DriveList::onIndexChanged(int /*index*/) {
    if (m_quiet) {
        return;
    }
    // A user's pick of another entry drops a kept entry of a vanished drive.
    if (count() > static_cast<int>(m_entries.size()) && currentIndex() < count() - 1) {
        m_quiet = true;
        m_model->removeLast();
        m_quiet = false;
    }
    syncDrive();
    Q_EMIT driveChanged();
}

} // namespace vistrel
