/*
 * Teaches Qt's accessibility layer to read the program's own controls. Qt hands factory() an
 * object with a class name, and the interface it gets back answers from the live widget at each
 * query, so nothing here has to be kept in step with the controls. Two of the interfaces also
 * carry a numeric value, and only the threshold slider's can be set. Events go a separate way:
 * QuietAccessibility puts a filter in front of Qt's process-wide update handler, sharing two
 * globals with it, while announceDescription() sends a change of description itself.
 */
#include "widgets/accessibility.h"

#include "widgets/drive_list.h"
#include "widgets/figure_label.h"
#include "widgets/gauge_bar.h"
#include "widgets/range_slider.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

#if defined(Q_OS_UNIX)
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#endif

#include <algorithm>

namespace vistrel {
namespace {

// Valued by its share in use, in percent, read-only as a progress bar is: a screen reader
// reads the value, and the bridges' Increase and Decrease change nothing. Its description
// says the figures in words, made only when asked for.
class GaugeAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeAccessible(GaugeBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) {
            // The cast moves the pointer to the value interface's part of the object. Qt takes the
            // void* back as exactly that type, so a bare `this` would point at the wrong base.
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            // The cast drops the fraction: a share of 99.7 reads "99 %", while currentValue()
            // hands it over unrounded.
            return QStringLiteral("%1 %").arg(static_cast<int>(bar()->percent()));
        }
        if (t == QAccessible::Description) {
            return bar()->description();
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return bar()->percent(); }
    void setCurrentValue(const QVariant& /*value*/) override {} // a gauge takes no value
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    GaugeBar* bar() const { return static_cast<GaugeBar*>(widget()); }
};

// A figure: static text, named by what it shows; its description, made when asked for, says
// what the figure means.
class FigureAccessible final : public QAccessibleWidget {
public:
    explicit FigureAccessible(FigureLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const FigureLabel*>(widget());
        if (t == QAccessible::Description && label->hasDescriber()) {
            return label->description();
        }
        // An accessible name set on the label wins; without one the shown text is the name.
        if (t == QAccessible::Name && label->accessibleName().isEmpty()) {
            return label->text();
        }
        return QAccessibleWidget::text(t);
    }
};

// Works in bytes throughout. Values are read from the slider and written through moveThreshold(),
// so this class keeps no copy that could go stale.
class ThresholdAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ThresholdAccessible(RangeSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return QString::number(slider()->threshold());
        }
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override {
        // The type is spelled out because std::int64_t is long on some platforms and long long on
        // others; the variant then holds the same type everywhere.
        return QVariant::fromValue<qlonglong>(slider()->threshold());
    }
    void setCurrentValue(const QVariant& value) override {
        // The number is taken through a double, which holds whole numbers exactly up to 2^53, far
        // above the byte count of an ordinary drive.
        const auto bytes = static_cast<std::int64_t>(value.toDouble());
        // Out-of-range requests land on the nearest end: with a max() of 1000, 1500 becomes 1000
        // and -5 becomes 0. std::clamp needs its bounds in order, so max() must not be negative.
        slider()->moveThreshold(std::clamp<std::int64_t>(bytes, 0, slider()->max()));
    }
    QVariant maximumValue() const override {
        return QVariant::fromValue<qlonglong>(slider()->max());
    }
    QVariant minimumValue() const override { return QVariant::fromValue<qlonglong>(0); }
    QVariant minimumStepSize() const override {
        return QVariant::fromValue<qlonglong>(slider()->smallStepBytes());
    }

private:
    RangeSlider* slider() const { return static_cast<RangeSlider*>(widget()); }
};

// Named after its row and its drive ("Drive 1: /media/usb"): the desktop's bridge passes on
// a combo box's name, not its value or its current entry. The drive is its value too.
class DriveListAccessible final : public QAccessibleWidget {
public:
    explicit DriveListAccessible(DriveList* list) : QAccessibleWidget(list, QAccessible::ComboBox) {
        // Objects connected to this signal are reported to Qt as controlled by the list. The
        // signature is matched as text, so it must follow the signal's.
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return list()->currentText();
        }
        if (t == QAccessible::Description && list()->hasDescriber()) {
            return list()->description();
        }
        // With no current entry the plain name is used, which avoids a name ending in a bare ": ".
        if (t == QAccessible::Name && !list()->currentText().isEmpty()) {
            return QAccessibleWidget::text(t) + QStringLiteral(": ") + list()->currentText();
        }
        return QAccessibleWidget::text(t);
    }
    // The one child is the popup's view. childCount(), child() and indexOfChild() have to agree on
    // it: index 0 is the view, other indexes give null, and other objects give -1.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == list()->view() ? 0 : -1;
    }
    QAccessible::State state() const override {
        // Starts from the base state so that flags such as focus and disabled are kept.
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = list()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override {
        return {QAccessibleActionInterface::showMenuAction(),
                QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString& action) override {
        // Both actions open the popup; a name other than these two does nothing.
        if (action == QAccessibleActionInterface::showMenuAction() ||
            action == QAccessibleActionInterface::pressAction()) {
            list()->showPopup();
        }
    }

private:
    DriveList* list() const { return static_cast<DriveList*>(widget()); }
};

// The key is the class name with its namespace, matched as text, so renaming a class or moving it
// means changing its key here too. A matching key is also what makes the static_cast valid. Qt
// asks again with each base class's name after a null, so a subclass gets its parent's interface.
// Qt owns what is returned.
QAccessibleInterface* factory(const QString& key, QObject* object) {
    if (key == QLatin1String("vistrel::GaugeBar")) {
        return new GaugeAccessible(static_cast<GaugeBar*>(object));
    }
    if (key == QLatin1String("vistrel::FigureLabel")) {
        return new FigureAccessible(static_cast<FigureLabel*>(object));
    }
    if (key == QLatin1String("vistrel::RangeSlider")) {
        return new ThresholdAccessible(static_cast<RangeSlider*>(object));
    }
    if (key == QLatin1String("vistrel::DriveList")) {
        return new DriveListAccessible(static_cast<DriveList*>(object));
    }
    if (key == QLatin1String("vistrel::DialogWindow")) {
        // The stock interface is enough here; only the role differs.
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
    }
    return nullptr;
}

} // namespace

namespace {
QObject* g_quiet = nullptr;
// The handler that was installed before the filter. Null means there was none, and Qt then
// delivers events to the platform itself.
QAccessible::UpdateHandler g_passOn = nullptr;

// Drops the quiet object's events and passes the others on the way Qt would have sent them.
void quietUpdates(QAccessibleEvent* event) {
    if (event->object() == g_quiet) {
        return;
    }
    // updateAccessibility() calls whichever handler is installed, so the filter has to step aside
    // first; otherwise it would call itself without end. It is put back right after.
    QAccessible::installUpdateHandler(g_passOn);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&quietUpdates);
}
} // namespace

QuietAccessibility::QuietAccessibility(QObject& object) {
    g_quiet = &object;
    // A second instance alive at the same time would save quietUpdates itself as the handler to
    // pass on to, and passing an event on would then recurse.
    g_passOn = QAccessible::installUpdateHandler(&quietUpdates);
}

QuietAccessibility::~QuietAccessibility() {
    // The old handler goes back before the globals are cleared, so the filter doesn't run with
    // them empty.
    QAccessible::installUpdateHandler(g_passOn);
    g_quiet = nullptr;
    g_passOn = nullptr;
}

void installAccessibility() {
    // A static local is initialised once, so the factory is registered a single time however many
    // controls call this.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

void announceDescription(QWidget& widget) {
    // With no assistive tool listening, the description is not even composed.
    if (!QAccessible::isActive()) {
        return;
    }
#if defined(Q_OS_UNIX)
    // The bridge's own connection to the accessibility bus, and its names for the object and
    // the application (AT-SPI's PropertyChange signal: kind, two details, the new value, the
    // application's root).
    const QDBusConnection bus(QStringLiteral("a11y"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
    // The bus object only looks up a connection of that name and opens none. If the bridge has not
    // made one, or the widget has no interface, Qt's own event below is used instead.
    if (bus.isConnected() && iface != nullptr) {
        // The path must carry the id under which the bridge knows the object: id 2147483649 gives
        // a path ending in /accessible/2147483649.
        QDBusMessage change = QDBusMessage::createSignal(
            QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(iface)),
            QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
        QDBusArgument root;
        // The begin and end calls make service name and path one D-Bus structure, (so), rather
        // than two loose arguments.
        root.beginStructure();
        root << bus.baseService() << QDBusObjectPath("/org/a11y/atspi/accessible/root");
        root.endStructure();
        // The arguments have to come out as the signature siiv(so). The QDBusVariant wrapper makes
        // the text a variant; a plain string would go out as s.
        change << QStringLiteral("accessible-description") << 0 << 0
               << QVariant::fromValue(QDBusVariant(iface->text(QAccessible::Description)))
               << QVariant::fromValue(root);
        bus.send(change);
        // Leaves here so that the change is not announced a second time through Qt.
        return;
    }
#endif
    QAccessibleEvent changed(&widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace vistrel
