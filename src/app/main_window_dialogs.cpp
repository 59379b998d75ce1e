// Opening and closing the Sample Rates and About dialogs from the main window.
#include "app/main_window.h"

#include "dialogs/about_dialog.h"
#include "dialogs/sample_rates_dialog.h"

#include <memory>

namespace vistrel {
namespace {

// A dialog that is closing (hidden, its deletion still pending) counts as gone.
bool isOpen(const QPointer<QWidget>& dialog) {
    return dialog != nullptr && dialog->isVisible();
}

void bringToFront(QWidget& dialog) {
    // Some window managers offer minimising even without the button; undo it first.
    dialog.setWindowState(dialog.windowState() & ~Qt::WindowMinimized);
    dialog.raise();
    dialog.activateWindow();
}

} // namespace

void MainWindow::showSampleRates() {
    if (isOpen(m_sampleRatesDialog)) {
        bringToFront(*m_sampleRatesDialog);
        return;
    }
    // A child of the main window: a tool window stays above it and goes with it. Owned here
    // until the load has read the file, so a failed load leaves no half-filled window behind.
    auto dialog =
        std::make_unique<SampleRatesDialog>(*m_memoryTimer, *m_diskTimer, settingsFilePath(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->load();
    m_sampleRatesDialog = dialog.release();
    m_save.setSampleRatesOpen(true);
    connect(m_sampleRatesDialog, &QObject::destroyed, this,
            [this] { m_save.setSampleRatesOpen(false); });
    m_sampleRatesDialog->show();
    bringToFront(*m_sampleRatesDialog);
}

void MainWindow::showAbout() {
    if (isOpen(m_aboutDialog)) {
        bringToFront(*m_aboutDialog);
        return;
    }
    // No parent: a window of its own, with its own taskbar button (an owned window has none on
    // some desktops). Deleted with the main window should it still exist then.
    auto dialog = std::make_unique<AboutDialog>();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->load();
    AboutDialog* about = dialog.release();
    connect(this, &QObject::destroyed, about, [about] { delete about; });
    m_aboutDialog = about;
    keepOnTop(*about, m_menus.onTop->isChecked());
    about->show();
    // Chosen from the main window, it belongs in front of it; some window managers would put
    // a new window of the same program underneath.
    bringToFront(*about);
}

void MainWindow::closeDialogs() {
    // The dialogs close with the main window, so the program ends with it; the Sample Rates
    // window stores its two rates as it closes.
    for (const QPointer<QWidget>& dialog : {m_sampleRatesDialog, m_aboutDialog}) {
        if (isOpen(dialog)) {
            dialog->close();
        }
    }
}

} // namespace vistrel
