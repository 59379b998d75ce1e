#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

class QEvent;
class QWidget;

namespace vistrel {

// Makes the text of a control's tooltip and accessible description when it is asked for (the
// tooltip event, a query of the accessibility tree), never on a tick.
using Describer = std::function<QString()>;

// Shows the describer's text as the widget's tooltip when `event` asks for one; gives whether
// it took the event.
bool showDescriptionTip(QWidget& widget, QEvent& event, const Describer& describe);

// When a gauge or a drive row last took a sample, on the desktop's clock; its words say so
// while its timer is stopped (see describeSampled).
class SampleStamp final {
public:
    void stamp() { m_last = QDateTime::currentDateTime(); }
    bool sampled() const { return m_last.has_value(); }
    QString describe(bool paused, std::string_view figures) const;

private:
    std::optional<QDateTime> m_last;
};

} // namespace vistrel
