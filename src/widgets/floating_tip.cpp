#include "widgets/floating_tip.h"

#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace vistrel {
namespace {
constexpr int kShownMs = 2000;
constexpr int kGap = 2; // pixels between the tip and its control
} // namespace

FloatingTip::FloatingTip(QWidget* parent)
    : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                         Qt::WindowDoesNotAcceptFocus) {
    setObjectName("ThresholdTip");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(2);
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kShownMs);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

void FloatingTip::showAbove(QWidget& anchor, const QString& text) {
    setText(text);
    adjustSize();
    const QPoint top = anchor.mapToGlobal(QPoint(anchor.width() / 2, 0));
    QPoint at(top.x() - width() / 2, top.y() - height() - kGap);
    if (const QScreen* screen = anchor.screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() < area.top()) {
            at.setY(top.y() + anchor.height() + kGap);
        }
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
    show();
    raise();
    letClicksThrough();
    m_hideTimer->start();
}

void FloatingTip::letClicksThrough() {
    // On X11 the window shown is not always the one that took the flag when the widget was
    // made, and a shown note took every click on what it covered. Given the flag again, the
    // shown window gets an empty input shape: clicks reach the control under it.
    QWindow* handle = windowHandle();
    if (handle == nullptr || handle->winId() == m_clickThroughFor) {
        return;
    }
    m_clickThroughFor = handle->winId();
    const Qt::WindowFlags flags = handle->flags();
    handle->setFlags(flags & ~Qt::WindowTransparentForInput);
    handle->setFlags(flags | Qt::WindowTransparentForInput);
}

} // namespace vistrel
