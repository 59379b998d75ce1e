#pragma once

class QObject;
class QWidget;

namespace vistrel {

// How the program's own controls read to screen readers, beyond their names:
// - a gauge is a read-only progress bar, valued by its share in use (percent) and described by
//   its figures in words;
// - a figure is static text described by what it means;
// - a threshold slider is valued in bytes, from 0 to the drive's size, and can be set so;
// - a drive list is named after its row and its drive ("Drive 1: /home"), its drive the value,
//   described by its row (DriveList::setDescriber);
// - a dialog window has the dialog role.
// Installed by the controls themselves; safe to call more than once.
void installAccessibility();

// Tells screen readers that the widget's accessible description is now another, in its words.
// On the Linux desktop the words go with the event: Qt's bridge sends only the object with a
// change of description, and a screen reader speaks the words an event brings for the object
// that has the focus. Elsewhere Qt's own event.
void announceDescription(QWidget& widget);

// While it lives, screen readers hear nothing from `object`: for a control rebuilt in steps
// (a drive list refilled) whose passing states are no change to tell. The caller tells what
// did change once it is done. One at a time, on the window's thread.
class QuietAccessibility final {
public:
    explicit QuietAccessibility(QObject& object);
    ~QuietAccessibility();
    QuietAccessibility(const QuietAccessibility&) = delete;
    QuietAccessibility& operator=(const QuietAccessibility&) = delete;
};

} // namespace vistrel
