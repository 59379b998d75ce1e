#pragma once

#include <QString>

#include <functional>

class QEvent;
class QWidget;

namespace vistrel {

// Makes the text of a control's tooltip and accessible description when it is asked for (the
// tooltip event, a query of the accessibility tree), never on a tick.
using Describer = std::function<QString()>;

// Shows the describer's text as the widget's tooltip when `event` asks for one; gives whether
// it took the event.
bool showDescriptionTip(QWidget& widget, QEvent& event, const Describer& describe);

} // namespace vistrel
