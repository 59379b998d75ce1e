#pragma once

#include "sampling/memory_gauges.h"
#include "widgets/described.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

class QLabel;
class QWidget;

namespace vistrel {

class GaugeBar;

// The main window's memory area: the load, physical and virtual gauges, their captions, and the
// two totals beside "of". As a drive row's, its controls are children of the window's client
// area at their design places; it applies what the core decided (sampling/memory_gauges), and
// the window owns the timer and the memory watch that feed it.
class MemoryArea final : public QObject {
    Q_OBJECT
public:
    explicit MemoryArea(QWidget& client, QObject* parent = nullptr);

    GaugeBar* loadBar() const { return m_loadBar; }
    GaugeBar* physicalBar() const { return m_physicalBar; }
    GaugeBar* virtualBar() const { return m_virtualBar; }
    QLabel* physicalTotalLabel() const { return m_physicalTotalLabel; }
    QLabel* virtualTotalLabel() const { return m_virtualTotalLabel; }

    // The totals taken at start: the ranges of the physical and virtual bars, and their captions.
    void showTotals(const MemoryTotals& totals);
    // One tick's reading, in the order MemoryReading gives: a changed total, then the values.
    void apply(const MemoryReading& reading);
    // The stretched gauges take the given width in pixels.
    void stretchTo(int width);

    // Asked, the bars say their figures; while `paused` says that memory sampling is stopped,
    // also that, and when they were last sampled: at the last reading applied, or later where
    // `lastReading` (milliseconds since the epoch) tells of a reading that found them unchanged.
    void setPausedWhen(std::function<bool()> paused) { m_paused = std::move(paused); }
    void setLastReading(std::function<std::optional<std::int64_t>()> lastReading) {
        m_lastReading = std::move(lastReading);
    }

private:
    // A bar's words: its figures, after what the stamp says while sampling is paused.
    QString described(std::string_view figures);

    GaugeBar* m_loadBar = nullptr;
    GaugeBar* m_physicalBar = nullptr;
    GaugeBar* m_virtualBar = nullptr;
    QLabel* m_physicalTotalLabel = nullptr;
    QLabel* m_virtualTotalLabel = nullptr;
    SampleStamp m_sampled; // the gauges' last sample, which their words name when paused
    std::function<bool()> m_paused;
    std::function<std::optional<std::int64_t>()> m_lastReading;
};

} // namespace vistrel
