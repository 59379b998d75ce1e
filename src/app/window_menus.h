#pragma once

class QAction;
class QMenuBar;

namespace vistrel {

// The main window's menu bar as designed: Exit, Setup (Always on top, a separator, Sample
// Rates) and About, with their captions, access keys and names. No item has a shortcut key, and
// no other key ends the program: Alt+X chooses Exit. The window connects the items.
struct WindowMenus {
    QAction* exit = nullptr;
    QAction* onTop = nullptr; // checkable
    QAction* sampleRates = nullptr;
    QAction* about = nullptr;
};

WindowMenus buildMenus(QMenuBar& bar);

} // namespace vistrel
