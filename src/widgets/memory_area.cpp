/*
 * Builds three gauges with their captions on the client widget, then feeds them from two
 * directions: the totals taken at start and the readings applied tick by tick. Both go through
 * showTotal, so a bar's range and the caption beside it change together. The describers installed
 * by the constructor read the bars when asked, so a new reading needs no update of the words. They
 * capture this object, while the bars belong to the client widget, so the bars must not be asked
 * for their words once this object is gone.
 */
#include "widgets/memory_area.h"

#include "sampling/usage_text.h"
#include "widgets/design_font.h"
#include "widgets/gauge_bar.h"
#include "widgets/shown_log.h"
#include "widgets/twips.h"

#include <QLabel>
#include <QLocale>

namespace vistrel {
namespace {

QLabel* label(QWidget* parent, const QString& name, const QString& text, bool bold) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFont(designFont(bold));
    return l;
}

// The three bars differ in their top edge only; stretchTo later replaces the width set here and
// leaves the height.
GaugeBar* memoryBar(QWidget* parent, const QString& name, const QString& accessibleName,
                    std::int64_t max, double top) {
    auto* bar = new GaugeBar(parent);
    bar->setObjectName(name);
    bar->setAccessibleName(accessibleName);
    bar->setMax(max);
    place(bar, 120, top, 5175, 225);
    return bar;
}

// The memory totals are in the desktop's font: a large one would cut off their " k". The
// label widens to the right, where nothing else stands; it never gets narrower than designed.
void fitToText(QLabel& label) {
    const int wanted = label.sizeHint().width();
    if (wanted > label.width()) {
        label.resize(wanted, label.height());
    }
}

// The text must be set before the fit, because the label's size hint follows its text. A later,
// shorter total leaves the label as wide as it has become.
void showTotal(GaugeBar* bar, QLabel* caption, std::int64_t total) {
    bar->setMax(total);
    caption->setText(QString::fromStdString(memoryTotalCaption(total)));
    fitToText(*caption);
}

} // namespace

MemoryArea::MemoryArea(QWidget& client, QObject* parent) : QObject(parent) {
    place(label(&client, "Label3", "Percent Total Memory Load", true), 120, 0, 2415, 255);
    // Nothing here changes this bar's range of 100 later, unlike the ranges of the other two,
    // which are placeholders until a known total arrives.
    m_loadBar = memoryBar(&client, "mLoad", "Percent Total Memory Load", 100, 240);

    place(label(&client, "Label1", "Percent Physical Memory Used", true), 120, 480, 2655, 195);
    place(label(&client, "Label4", "of", false), 2760, 480, 255, 255);
    // Made without label(), so it gets no design font, and it stays empty until showTotal gives it
    // a text.
    m_physicalTotalLabel = new QLabel(&client);
    m_physicalTotalLabel->setObjectName("Label6");
    place(m_physicalTotalLabel, 3000, 480, 1575, 255);
    m_physicalBar = memoryBar(&client, "pmemory", "Percent Physical Memory Used", 16000000, 720);

    place(label(&client, "Label2", "Percent Virtual Memory Used", true), 120, 960, 2535, 255);
    place(label(&client, "Label5", "of", false), 2760, 960, 255, 255);
    m_virtualTotalLabel = new QLabel(&client);
    m_virtualTotalLabel->setObjectName("Label7");
    place(m_virtualTotalLabel, 3000, 960, 1575, 255);
    m_virtualBar = memoryBar(&client, "vmemory", "Percent Virtual Memory Used", 100, 1200);

    // The bars carry no text; asked, they say their figures, and while the memory rate is 0
    // that they are not being sampled.
    m_loadBar->setDescriber([this] { return described(describeLoad(m_loadBar->gaugeValue())); });
    const auto describeAs = [this](GaugeBar* bar, MemoryKind kind) {
        // The bar and kind are copied, since this lambda runs long after describeAs has returned.
        bar->setDescriber([this, bar, kind] {
            return described(describeMemory(kind, bar->gaugeValue(), bar->max(),
                                            QLocale().decimalPoint().toStdString()));
        });
    };
    describeAs(m_physicalBar, MemoryKind::Physical);
    describeAs(m_virtualBar, MemoryKind::Virtual);
}

QString MemoryArea::described(std::string_view figures) {
    // The window hears only of readings that moved a figure; the others confirm what it shows.
    if (m_lastReading) {
        // This has to come before describe(), so that the words can name the time of a later,
        // unchanged reading.
        m_sampled.confirm(m_lastReading());
    }
    // With no m_paused set, sampling counts as running.
    return m_sampled.describe(m_paused && m_paused(), figures);
}

void MemoryArea::showTotals(const MemoryTotals& totals) {
    if (totals.physKnown) {
        showTotal(m_physicalBar, m_physicalTotalLabel, totals.physTotal);
    }
    if (totals.pageFileKnown) {
        showTotal(m_virtualBar, m_virtualTotalLabel, totals.pageFileTotal);
    }
}

void MemoryArea::apply(const MemoryReading& r) {
    if (r.newPhysTotal) {
        showTotal(m_physicalBar, m_physicalTotalLabel, *r.newPhysTotal);
    }
    if (r.newPageFileTotal) {
        showTotal(m_virtualBar, m_virtualTotalLabel, *r.newPageFileTotal);
    }
    // A figure that is not known leaves its bar at the last value, which the log line below then
    // repeats.
    if (r.physKnown) {
        m_physicalBar->setGaugeValue(r.physInUse);
    }
    if (r.pageFileKnown) {
        m_virtualBar->setGaugeValue(r.pageFileInUse);
    }
    if (r.loadKnown) {
        m_loadBar->setGaugeValue(r.load);
    }
    m_sampled.stamp();
    // Logged from the bars after all updates, so each value stands beside the range it is shown
    // against.
    qCInfo(shownLog).nospace() << "memory\t" << m_loadBar->gaugeValue() << '\t'
                               << m_physicalBar->gaugeValue() << '\t' << m_physicalBar->max()
                               << '\t' << m_virtualBar->gaugeValue() << '\t' << m_virtualBar->max();
}

void MemoryArea::stretchTo(int width) {
    for (GaugeBar* bar : {m_virtualBar, m_physicalBar, m_loadBar}) {
        bar->resize(width, bar->height());
    }
}

} // namespace vistrel
