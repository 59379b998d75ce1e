#pragma once

class QMainWindow;

namespace vistrel {

class DriveArea;
class MemoryArea;
class OuterFrame;

// The main window's size and the arithmetic of its layout: the outer frame in twips (the size
// the settings store), the gauges and sliders that stretch with the window's width, and the room
// a large desktop font needs.
class WindowLayout final {
public:
    // Design size, outer frame, in twips.
    static constexpr double kDesignWidth = 5670;
    static constexpr double kDesignHeight = 5355;

    // Frames `window` at the design size, no narrower than its drive lists; `memory` and
    // `drives` are the controls of its client area.
    WindowLayout(QMainWindow& window, MemoryArea& memory, DriveArea& drives);

    // The window's place and size, outer frame, in twips.
    OuterFrame& frame() const { return *m_frame; }
    // The stretched gauges and sliders follow the window's width.
    void applyResizeRule();
    // After the load: drive lists larger for a large desktop font, the rows moved to make room
    // for them, and a window that shows them whole at start.
    void keepRowsWhole();

private:
    QMainWindow& m_window;
    MemoryArea& m_memory;
    DriveArea& m_drives;
    OuterFrame* m_frame = nullptr;
};

} // namespace vistrel
