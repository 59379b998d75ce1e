// Opening and closing the Sample Rates and About dialogs from the main window.
#include "app/main_window.h"

namespace vistrel {

void MainWindow::showSampleRates() {}

void MainWindow::showAbout() {}

void MainWindow::closeDialogs() {}

} // namespace vistrel
