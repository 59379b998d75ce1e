#pragma once

#include "widgets/described.h"

#include <QLabel>

namespace vistrel {

// A label that shows a figure and says what it means when asked (its tooltip and its
// accessible description), in words made only then.
class FigureLabel final : public QLabel {
    Q_OBJECT
public:
    explicit FigureLabel(const QString& text, QWidget* parent = nullptr);

    void setDescriber(Describer describe) { m_describe = std::move(describe); }
    QString description() const { return m_describe ? m_describe() : QString(); }
    bool hasDescriber() const { return static_cast<bool>(m_describe); }

    // The font the figure is drawn in: the label's own, made smaller where the figure is wider
    // than the label (a 13-digit total of a large disk in a field made for 12), so that every
    // digit shows rather than the last ones being cut off.
    QFont shownFont() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Describer m_describe;
};

} // namespace vistrel
