#include "app/window_layout.h"

#include "settings/record_map.h"
#include "widgets/drive_area.h"
#include "widgets/memory_area.h"
#include "widgets/outer_frame.h"
#include "widgets/placement.h"
#include "widgets/twips.h"

#include <QMainWindow>
#include <QMenuBar>

namespace vistrel {

WindowLayout::WindowLayout(QMainWindow& window, MemoryArea& memory, DriveArea& drives)
    : m_window(window), m_memory(memory), m_drives(drives), m_frame(new OuterFrame(window)) {
    window.setMinimumWidth(twipsToPixels(kMinimumWindowWidth));
    m_frame->setOuterSize(kDesignWidth, kDesignHeight);
}

void WindowLayout::keepRowsWhole() {
    // A large desktop font needs larger drive lists: the rows make room for them.
    const QSize room = m_drives.roomForFont();
    if (!room.isNull()) {
        m_drives.layOut(room);
        applyResizeRule();
    }
    // A window at least as large as the default shows all four rows whole. Where the desktop's
    // font or scaling makes the menu bar or the rows taller, it grows at start rather than cut
    // off the last row; a smaller stored size is the user's choice and stays. No minimum: the
    // user may make it smaller again.
    const QRect content = m_window.centralWidget()->childrenRect();
    QSize floor(0, 0);
    if (static_cast<float>(m_frame->storedHeight()) >= records::kDefaultHeight) {
        int menu = m_window.menuBar()->heightForWidth(m_window.width());
        if (menu < 0) {
            menu = m_window.menuBar()->sizeHint().height();
        }
        floor.setHeight(menu + content.bottom() + 1);
    }
    if (!room.isNull() && static_cast<float>(m_frame->storedWidth()) >= records::kDefaultWidth) {
        floor.setWidth(content.right() + 1);
    }
    m_frame->setStartFloor(floor);
}

void WindowLayout::applyResizeRule() {
    // The outer width less 350 twips, read afresh from the window; heights and left edges stay.
    const int width = twipsToPixels(stretchedWidth(m_frame->outerWidth()));
    m_memory.stretchTo(width);
    m_drives.stretchTo(width);
}

} // namespace vistrel
