#pragma once

#include "widgets/dialog_window.h"

#include <QPointer>

#include <string>

class QLabel;
class QPushButton;
class QSlider;

namespace vistrel {

class OuterFrame;
class SampleTimer;

// The Sample Rates window: two sliders set the memory interval (ms) and the disk interval (s)
// of the main window's timers at once; both values are read from the settings file when the
// window opens and written back whenever it closes. The line above each slider says the rate
// in force, which the slider may show only to its nearest position.
class SampleRatesDialog final : public DialogWindow {
    Q_OBJECT
public:
    // The outer corner at every open, and the size of the client area, in twips.
    static constexpr double kLeft = 2715;
    static constexpr double kTop = 4140;
    static constexpr double kWidth = 6120;
    static constexpr double kHeight = 2490;

    // The timers are those of the main window; a parent keeps the window above it.
    SampleRatesDialog(SampleTimer& memoryTimer, SampleTimer& diskTimer, std::string settingsPath,
                      QWidget* parent = nullptr);
    ~SampleRatesDialog() override;

    // Places the window and reads both sliders from the settings file. Leaves the timers as
    // they are. Throws SettingsError when the file cannot be opened or read.
    void load();

    QSlider* memoryRateSlider() const { return m_memoryRateSlider; }
    QSlider* diskRateSlider() const { return m_diskRateSlider; }
    QLabel* memoryRateLine() const { return m_memoryRateLine; }
    QLabel* diskRateLine() const { return m_diskRateLine; }
    QPushButton* exitButton() const { return m_exitButton; }

protected:
    // Never refused; stores both sliders. A file error ends the program after its message.
    void closeEvent(QCloseEvent* event) override;

private:
    void memoryRateMoved(int ms);
    void diskRateMoved(int seconds);
    void save();

    QPointer<SampleTimer> m_memoryTimer;
    QPointer<SampleTimer> m_diskTimer;
    std::string m_settingsPath;
    OuterFrame* m_frame = nullptr;
    QLabel* m_memoryRateLine = nullptr;
    QSlider* m_memoryRateSlider = nullptr;
    QLabel* m_diskRateLine = nullptr;
    QSlider* m_diskRateSlider = nullptr;
    QPushButton* m_exitButton = nullptr;
    // The rates in force, in milliseconds: those that ran at the load, then the sliders'.
    int m_memoryRate = 0;
    int m_diskRate = 0;
};

} // namespace vistrel
