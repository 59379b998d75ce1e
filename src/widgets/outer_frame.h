#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace vistrel {

// A top-level window's Left, Top, Width and Height in twips are those of its outer frame,
// caption and border included, so that the size stored at close is the size applied at the
// next start. The frame's margins are known only once the window manager has framed the
// window: until then the whole size goes to the client, and it is applied once more, less the
// margins, when they become known.
class OuterFrame final : public QObject {
    Q_OBJECT
public:
    explicit OuterFrame(QWidget& window);

    void setOuterSize(double widthTwips, double heightTwips);
    void setOuterWidth(double widthTwips);
    void setOuterHeight(double heightTwips);
    double outerWidth() const;
    double outerHeight() const;

    // Places the outer top-left corner; a half pixel goes to the even neighbour.
    void moveTo(double leftTwips, double topTwips);
    double left() const;
    double top() const;

    bool marginsKnown() const { return m_marginsKnown; }

    // The smallest size, in pixels of the window itself (menu bar and client area, without the
    // frame), that the size set above gives the window: what a large desktop font needs at
    // start. No minimum: the user may make the window smaller afterwards.
    void setStartFloor(QSize window);
    // Keeps the outer size within the given one, in twips, for this run: a stored size larger
    // than the screen. The stored size still is what storedWidth() and storedHeight() give
    // while the window has the size the limit gave it.
    void limitTo(double widthTwips, double heightTwips);
    // The size to store at close: the size set, where only the limit made the window smaller,
    // else the outer size.
    double storedWidth() const;
    double storedHeight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize margins() const;
    void apply();
    int limitedPixels(double twips, double limitTwips) const;

    QWidget& m_window;
    double m_width = 0;
    double m_height = 0;
    QSize m_floor{0, 0};
    double m_limitWidth = 0; // 0: no limit
    double m_limitHeight = 0;
    bool m_sizeRequested = false;
    bool m_marginsKnown = false;
};

// Centres a window of the given outer size on its screen (the whole screen, not only its free
// area), in floating point and unclamped, and moves it there.
void centreWindow(QWidget& window, OuterFrame& frame, double widthTwips, double heightTwips);

// Moves a window, never resizing it, so its outer frame is on its screen's available area (the
// screen less panels and docks): whole where it fits, else its caption and menu bar.
void keepOnScreen(QWidget& window, OuterFrame& frame);

// Makes a window no larger than its screen's available area for this run, then moves it onto
// it as keepOnScreen does: its caption and close box are always on the screen.
void fitOnScreen(QWidget& window, OuterFrame& frame);

} // namespace vistrel
