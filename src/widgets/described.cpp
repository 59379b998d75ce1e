/*
 * Makes description texts at the moment they are asked for: showDescriptionTip() runs a describer
 * on a tooltip event, and SampleStamp::describe() turns its stored milliseconds into local clock
 * time for describeSampled().
 */
#include "widgets/described.h"

#include "sampling/sampled_text.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace vistrel {

bool showDescriptionTip(QWidget& widget, QEvent& event, const Describer& describe) {
    // Calling an empty describer would throw; false leaves the event to the caller.
    if (event.type() != QEvent::ToolTip || !describe) {
        return false;
    }
    const auto& help = static_cast<QHelpEvent&>(event);
    QToolTip::showText(help.globalPos(), describe(), &widget);
    return true;
}

namespace {

ClockReading readingOf(const QDateTime& at) {
    const QDate date = at.date();
    const QTime time = at.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

} // namespace

QString SampleStamp::describe(bool paused, std::string_view figures) const {
    SampleTimes times;
    times.paused = paused;
    // Before the first sample, lastSampled keeps its default.
    if (m_last) {
        // The present time goes along, so the sample's time can be worded relative to it.
        times.lastSampled = sampleClockTime(readingOf(QDateTime::fromMSecsSinceEpoch(*m_last)),
                                            readingOf(QDateTime::currentDateTime()));
    }
    return QString::fromStdString(describeSampled(times, figures));
}

} // namespace vistrel
