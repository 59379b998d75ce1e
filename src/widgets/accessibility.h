#pragma once

namespace vistrel {

// How the program's own controls read to screen readers, beyond their names:
// - a gauge is a read-only progress bar, valued by its share in use (percent) and described by
//   its figures in words;
// - a figure is static text described by what it means;
// - a threshold slider is valued in bytes, from 0 to the drive's size, and can be set so;
// - a drive list is named after its row and its drive ("Drive 1: /home"), its drive the value;
// - a dialog window has the dialog role.
// Installed by the controls themselves; safe to call more than once.
void installAccessibility();

} // namespace vistrel
