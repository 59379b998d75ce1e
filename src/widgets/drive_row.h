#pragma once

#include "sampling/disk_sampler.h"
#include "widgets/described.h"
#include "widgets/figure_label.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPixmap;
class QWidget;

namespace vistrel {

class BeepBox;
class DriveList;
class FloatingTip;
class GaugeBar;
class RangeSlider;

// One drive row of the main window: its drive list, the used and total figures with "of"
// between them, the beep box and its loudspeaker picture, the threshold slider and the bar.
// The controls are children of the window's client area, at their design places in its
// coordinates (a row has no box of its own: the picture reaches above the row's top, and the
// window's focus order and stacking run across the rows). The row applies what the core
// decided for it; the window owns the timers and the beep.
class DriveRow final : public QObject {
    Q_OBJECT
public:
    // Row `number` (1 to 4) on `client`, figures grouped with `groupSeparator`.
    DriveRow(int number, QWidget& client, const QPixmap& speaker, std::string groupSeparator,
             QObject* parent = nullptr);

    DriveList* driveList() const { return m_driveList; }
    QLabel* usedFigure() const { return m_usedFigure; }
    QLabel* totalFigure() const { return m_totalFigure; }
    QLabel* ofCaption() const { return m_ofCaption; }
    BeepBox* beepBox() const { return m_beepBox; }
    QLabel* speakerPicture() const { return m_speakerPicture; }
    QLabel* alarmMark() const { return m_alarmMark; }
    bool showsAlarm() const { return m_alarm; }
    RangeSlider* thresholdSlider() const { return m_thresholdSlider; }
    GaugeBar* bar() const { return m_bar; }
    // The note shown while the threshold slider moves; none before its first move.
    QWidget* thresholdTip() const;

    // The row as the disk sample reads it; the drive text stays valid until the list changes.
    RowInput input() const;
    // Shows an update on the controls, in the order RowUpdate gives; the beep is the caller's.
    void apply(const RowUpdate& update);
    // The threshold's description as tooltip and accessible description; shown at once above
    // the slider when `showNow` (while the user moves it), where it covers nothing the user is
    // about to press and takes no click.
    void updateThresholdTip(bool showNow);
    // The stretched controls (bar and slider) take the given width in pixels.
    void stretchTo(int width);
    // What the two figures say as tooltip and accessible description, made when asked for:
    // the figures in words, then the time left while the drive fills steadily; while `paused`
    // says that disk sampling is stopped, also that, and when the row was last sampled (each
    // update is a sample).
    QString figuresDescription() const;
    void setPausedWhen(std::function<bool()> paused) { m_paused = std::move(paused); }
    // Words about the drive itself that follow the figures' (which disk a label that is not
    // unique led to), until another drive is chosen. Empty: none.
    void setDriveNote(std::string note) { m_driveNote = std::move(note); }
    // Places the controls: at their design places, or, with `extra` pixels more for the drive
    // list, moved right of and below a list that much larger (see DriveList::roomForFont).
    // The bar and slider take their design width; the window's resize rule stretches them.
    void layOut(QSize extra);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The user or the settings chose another drive.
    void driveChanged();

private:
    // The figures' colour, the warning mark and the row's description follow the alarm.
    void showAlarm(bool alarm);
    void nameFigures();
    // The figures' tooltip and description say why they read "n/a" (RowUpdate::whyUnavailable),
    // or nothing.
    void describeResponding(const std::string& why);

    int m_number;
    QWidget& m_client;
    std::string m_groupSeparator;
    bool m_alarm = false;
    bool m_notResponding = false;
    DriveList* m_driveList = nullptr;
    FigureLabel* m_usedFigure = nullptr;
    FigureLabel* m_totalFigure = nullptr;
    QLabel* m_ofCaption = nullptr;
    BeepBox* m_beepBox = nullptr;
    QLabel* m_speakerPicture = nullptr;
    QLabel* m_alarmMark = nullptr;
    RangeSlider* m_thresholdSlider = nullptr;
    GaugeBar* m_bar = nullptr;
    FloatingTip* m_tip = nullptr;
    std::optional<DiskFigures> m_figures;           // as the last update showed them
    std::optional<std::chrono::seconds> m_timeLeft; // as the last update told it
    std::string m_figuresNote;                      // ditto: "as of 12:04:31", or ""
    SampleStamp m_sampled;
    std::function<bool()> m_paused;
    std::string m_driveNote;
};

} // namespace vistrel
