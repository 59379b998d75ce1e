// The main window's layout arithmetic: the rows made whole for the desktop's font, and the
// resize rule.
#include "app/main_window.h"
#include "settings/record_map.h"
#include "widgets/drive_list.h"
#include "widgets/drive_row.h"
#include "widgets/gauge_bar.h"
#include "widgets/outer_frame.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QMenuBar>

namespace vistrel {

void MainWindow::keepRowsWhole() {
    // A large desktop font needs larger drive lists: the rows make room for them.
    QSize room(0, 0);
    for (const DriveRow* row : m_rows) {
        room = room.expandedTo(row->driveList()->roomForFont(DriveList::designSize()));
    }
    if (!room.isNull()) {
        for (DriveRow* row : m_rows) {
            row->layOut(room);
        }
        applyResizeRule();
    }
    // A window at least as large as the default shows all four rows whole. Where the desktop's
    // font or scaling makes the menu bar or the rows taller, it grows at start rather than cut
    // off the last row; a smaller stored size is the user's choice and stays. No minimum: the
    // user may make it smaller again.
    const QRect content = centralWidget()->childrenRect();
    QSize floor(0, 0);
    if (windowHeight() >= records::kDefaultHeight) {
        int menu = menuBar()->heightForWidth(width());
        if (menu < 0) {
            menu = menuBar()->sizeHint().height();
        }
        floor.setHeight(menu + content.bottom() + 1);
    }
    if (!room.isNull() && windowWidth() >= records::kDefaultWidth) {
        floor.setWidth(content.right() + 1);
    }
    m_frame->setStartFloor(floor);
}

void MainWindow::applyResizeRule() {
    // The outer width less 350 twips, read afresh from the window; heights and left edges stay.
    const int width = twipsToPixels(stretchedWidth(m_frame ? m_frame->outerWidth() : 0));
    for (GaugeBar* bar : {m_virtualBar, m_physicalBar, m_loadBar}) {
        bar->resize(width, bar->height());
    }
    for (DriveRow* row : m_rows) {
        row->stretchTo(width);
    }
}

} // namespace vistrel
