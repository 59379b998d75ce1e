#include "widgets/described.h"

#include "widgets/figure_label.h"
#include "widgets/gauge_bar.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QToolTip>

namespace vistrel {

namespace {

// A gauge: a progress bar whose value is the share in use, in percent.
class GaugeAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(GaugeBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    GaugeBar* bar() const { return static_cast<GaugeBar*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) {
            return bar()->description();
        }
        return QAccessibleWidget::text(t);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return bar()->percent(); }
    void setCurrentValue(const QVariant&) override {} // a gauge is read, not set
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }
};

// A figure: static text, named by what it shows.
class FigureAccessible final : public QAccessibleWidget {
public:
    explicit FigureAccessible(FigureLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    FigureLabel* label() const { return static_cast<FigureLabel*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description) {
            return label()->description();
        }
        if (t == QAccessible::Name && label()->accessibleName().isEmpty()) {
            return label()->text();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* describedFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(GaugeBar::staticMetaObject.className())) {
        return new GaugeAccessible(static_cast<GaugeBar*>(object));
    }
    if (className == QLatin1String(FigureLabel::staticMetaObject.className())) {
        return new FigureAccessible(static_cast<FigureLabel*>(object));
    }
    return nullptr;
}

} // namespace

bool showDescriptionTip(QWidget& widget, QEvent& event, const Describer& describe) {
    if (event.type() != QEvent::ToolTip || !describe) {
        return false;
    }
    const auto& help = static_cast<QHelpEvent&>(event);
    QToolTip::showText(help.globalPos(), describe(), &widget);
    return true;
}

void installDescribedAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(describedFactory);
        return true;
    }();
    (void)installed;
}

} // namespace vistrel
