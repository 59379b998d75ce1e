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

// When a gauge or a drive row last took a sample; its words say so, on the desktop's clock,
// while its timer is stopped (see describeSampled). A stamp is taken on every tick, so it keeps
// the bare system time: the local time (a look at the time zone file) is worked out only when
// the words are asked for.
class SampleStamp final {
public:
    void stamp() { m_last = QDateTime::currentMSecsSinceEpoch(); }
    // A later reading found the figures shown unchanged: they were sampled then too.
    void confirm(std::optional<qint64> msSinceEpoch) {
        if (m_last && msSinceEpoch && *msSinceEpoch > *m_last) {
            m_last = msSinceEpoch;
        }
    }
    bool sampled() const { return m_last.has_value(); }
    QString describe(bool paused, std::string_view figures) const;

private:
    std::optional<qint64> m_last;
};

} // namespace vistrel
