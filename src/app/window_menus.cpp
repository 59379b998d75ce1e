/*
 * Fills the menu bar from left to right and hands back the items that can be chosen, which stay
 * owned by the bar and the Setup menu.
 */
#include "app/window_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vistrel {

WindowMenus buildMenus(QMenuBar& bar) {
    WindowMenus items;
    items.exit = bar.addAction(QStringLiteral("E&xit"));
    items.exit->setObjectName("ExitMenu");

    QMenu* setup = bar.addMenu(QStringLiteral("&Setup"));
    setup->setObjectName("SetupMenu");
    // The menu and its entry in the bar are two objects; both get the name, so a search for either
    // finds it.
    setup->menuAction()->setObjectName("SetupMenu");
    items.onTop = setup->addAction(QStringLiteral("Always on top"));
    items.onTop->setObjectName("OnTop");
    items.onTop->setCheckable(true);
    QAction* separator = setup->addSeparator();
    separator->setObjectName("Nul1");
    items.sampleRates = setup->addAction(QStringLiteral("Sample Rates"));
    items.sampleRates->setObjectName("SampleRates");

    items.about = bar.addAction(QStringLiteral("&About"));
    items.about->setObjectName("AboutMenu");
    return items;
}

} // namespace vistrel
