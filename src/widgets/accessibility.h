#pragma once

namespace vistrel {

// How the program's own controls read to screen readers, beyond their names:
// - a gauge is a progress bar that offers no actions (it cannot be set), valued by its share in
//   use and described by its figures in words;
// - a figure is static text described by what it means;
// - a threshold slider is valued in bytes, from 0 to the drive's size, and can be set so;
// - a drive list is named after its row ("Drive 1"), its drive the value;
// - a dialog window has the dialog role.
// Installed by the controls themselves; safe to call more than once.
void installAccessibility();

} // namespace vistrel
