// The yardstick: the main window's widgets (three memory bars with their captions, four
// drive rows of list, figures, beep box, picture, slider and bar, and the menu bar), updated
// the plainest way that still repaints only on change. Memory every <ms> milliseconds with
// one read of /proc/meminfo for all three bars; disks every 3 s with four statvfs of "/".
//
//     yardstick <memory interval ms> [open|pread]
//
// "open" (the default) reads /proc/meminfo bare, open + read + close; "pread" keeps it open
// and rereads it from the start, as the program does.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// main() lays out a fixed set of widgets, then two timers on one Qt event loop refresh them. The
// memory tick goes from Meminfo::read() into its buffer, through field() to bytes and through
// position() to a bar value; the disk tick takes statvfs() figures through the same position().
// The totals behind the physical and virtual memory bars are taken once, before the timers start.
// The tick lambdas refer to locals of main(), which stay alive because exec() runs inside it.
constexpr int kSteps = 10000; // bar positions, as fine as the program's

// read() fills one text buffer and field() searches it, so the figures taken after one read()
// belong to the same moment. A failed read() can leave the former text in place, so its result has
// to be checked before field() is used.
class Meminfo {
public:
    explicit Meminfo(bool keepOpen) : m_keepOpen(keepOpen) {
        if (keepOpen) {
            m_fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
        }
    }

    // One read of the whole file; false when it fails.
    bool read() {
        ssize_t got;
        if (m_keepOpen) {
            // Offset 0 makes each call start at the top again; a plain read() on the kept
            // descriptor would go on from where the last one ended. If the constructor could not
            // open the file, m_fd is still -1, the call fails and read() returns false.
            got = ::pread(m_fd, m_text.data(), m_text.size() - 1, 0);
        } else {
            const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                return false;
            }
            got = ::read(fd, m_text.data(), m_text.size() - 1);
            ::close(fd);
        }
        if (got <= 0) {
            return false;
        }
        // At most 8191 bytes were asked for, so this index stays inside the 8192-byte buffer.
        // strstr() and strtoll() in field() need the terminator to know where the text ends.
        m_text[static_cast<std::size_t>(got)] = '\0';
        return true;
    }

    // A field of the last read, in bytes; 0 where it is missing.
    std::int64_t field(const char* key) const {
        const char* at = std::strstr(m_text.data(), key);
        // strtoll() skips the padding after the key and stops before the unit: "MemTotal:   16384
        // kB" gives 16384 * 1024 = 16777216.
        return at == nullptr ? 0 : std::strtoll(at + std::strlen(key), nullptr, 10) * 1024;
    }

private:
    bool m_keepOpen;
    int m_fd = -1;
    std::array<char, 8192> m_text{};
};

QFont designFont(bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

// Twips to pixels, 15 to one.
QRect at(double left, double top, double width, double height) {
    // Each figure is rounded by itself: at(120, 240, 5175, 225) is x 8, y 16, width 345, height
    // 15.
    return QRect(qRound(left / 15), qRound(top / 15), qRound(width / 15), qRound(height / 15));
}

// The parent owns the label, so the result can be dropped, as is done for captions whose text
// stays fixed.
QLabel* label(QWidget* parent, const QString& text, bool bold, QRect place) {
    auto* l = new QLabel(text, parent);
    l->setFont(designFont(bold));
    l->setGeometry(place);
    return l;
}

QProgressBar* bar(QWidget* parent, int steps, QRect place) {
    auto* b = new QProgressBar(parent);
    b->setTextVisible(false);
    b->setRange(0, steps);
    b->setValue(0);
    b->setGeometry(place);
    return b;
}

// Scales value to 0..steps, rounding down: 3 of 4 with 10000 steps gives 7500. Clamping first
// keeps a negative or too large value on the bar, and the early return avoids a division by zero
// when the total is unknown.
int position(std::int64_t value, std::int64_t max, int steps) {
    if (max <= 0) {
        return 0;
    }
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, max) * steps / max);
}

// The widgets a disk tick may have to reach again. The pointers do not own them; their parent
// widget does.
struct DriveRow {
    QComboBox* drive;
    QLabel* used;
    QLabel* total;
    QSlider* slider;
    QProgressBar* bar;
};

} // namespace

int main(int argc, char** argv) {
    // QApplication removes the options it recognises from argc and argv, so the program's own
    // arguments are read after it is built.
    QApplication app(argc, argv);
    const int interval = argc > 1 ? std::atoi(argv[1]) : 500;
    const bool keepOpen = argc > 2 && std::strcmp(argv[2], "pread") == 0;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Yardstick"));
    QMenuBar* menus = window.menuBar();
    menus->addAction(QStringLiteral("E&xit"), &window, &QWidget::close);
    QMenu* setup = menus->addMenu(QStringLiteral("&Setup"));
    setup->addAction(QStringLiteral("Always on top"))->setCheckable(true);
    setup->addSeparator();
    setup->addAction(QStringLiteral("Sample Rates"));
    menus->addAction(QStringLiteral("&About"));

    auto* client = new QWidget(&window);
    window.setCentralWidget(client);

    label(client, QStringLiteral("Percent Total Memory Load"), true, at(120, 0, 2415, 255));
    QProgressBar* load = bar(client, 100, at(120, 240, 5175, 225));
    label(client, QStringLiteral("Percent Physical Memory Used"), true, at(120, 480, 2655, 195));
    label(client, QStringLiteral("of"), false, at(2760, 480, 255, 255));
    QLabel* physCaption = label(client, QString(), false, at(3000, 480, 1575, 255));
    QProgressBar* phys = bar(client, kSteps, at(120, 720, 5175, 225));
    label(client, QStringLiteral("Percent Virtual Memory Used"), true, at(120, 960, 2535, 255));
    label(client, QStringLiteral("of"), false, at(2760, 960, 255, 255));
    QLabel* pageCaption = label(client, QString(), false, at(3000, 960, 1575, 255));
    QProgressBar* page = bar(client, kSteps, at(120, 1200, 5175, 225));

    QPixmap speaker(32, 32);
    speaker.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the labels.
        QPainter painter(&speaker);
        painter.setBrush(Qt::black);
        painter.drawEllipse(4, 8, 16, 16);
    }
    std::array<DriveRow, 4> rows{};
    for (int i = 0; i < 4; ++i) {
        // Rows are 960 twips apart, so their tops lie at 104, 168, 232 and 296 pixels.
        const double y = 1560 + 960 * i;
        DriveRow& r = rows[static_cast<std::size_t>(i)];
        r.drive = new QComboBox(client);
        r.drive->addItem(QStringLiteral("/"));
        r.drive->setGeometry(at(120, y, 1215, 315));
        r.total = label(client, QStringLiteral("0"), true, at(2640, y, 1815, 255));
        // This box also covers the place of the "of" label, so the figure is aligned right to keep
        // it away from that word.
        r.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        r.used = label(client, QStringLiteral("0"), true, at(1440, y, 1335, 255));
        label(client, QStringLiteral("of"), true, at(2880, y, 255, 255));
        auto* check = new QCheckBox(client);
        check->setFont(designFont(true));
        check->setGeometry(at(4920, y, 255, 255));
        auto* picture = new QLabel(client);
        picture->setPixmap(speaker);
        picture->setGeometry(at(5160, y - 120, 375, 495));
        r.slider = new QSlider(Qt::Horizontal, client);
        r.slider->setTickPosition(QSlider::TicksBelow);
        r.slider->setGeometry(at(120, y + 360, 5175, 255));
        r.bar = bar(client, kSteps, at(120, y + 600, 5175, 225));
    }
    window.resize(qRound(5670 / 15.0), qRound(5355 / 15.0));

    Meminfo meminfo(keepOpen);
    // If the first read fails, both totals stay 0 and position() holds the physical and virtual
    // bars at 0. The load bar takes its total from each tick and does not depend on them.
    std::int64_t physTotal = 0;
    std::int64_t pageTotal = 0;
    if (meminfo.read()) {
        physTotal = meminfo.field("MemTotal:");
        pageTotal = physTotal + meminfo.field("SwapTotal:");
        physCaption->setText(QString::number(physTotal / 1024) + QStringLiteral(" k"));
        pageCaption->setText(QString::number(pageTotal / 1024) + QStringLiteral(" k"));
    }

    // One read per tick, all three figures from it; a bar is set only with a new position.
    QTimer memoryTimer;
    // Qt's default coarse timer may shift the interval by up to 5 %, which would change how many
    // reads are made in a given time.
    memoryTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&memoryTimer, &QTimer::timeout, [&] {
        if (!meminfo.read()) {
            return;
        }
        const std::int64_t total = meminfo.field("MemTotal:");
        const std::int64_t avail = meminfo.field("MemAvailable:");
        const int percent = total > 0 ? static_cast<int>((total - avail) * 100 / total) : 0;
        if (percent != load->value()) {
            load->setValue(percent);
        }
        const int p = position(physTotal - avail, physTotal, kSteps);
        if (p != phys->value()) {
            phys->setValue(p);
        }
        // Virtual memory here is RAM plus swap, so what is available is the sum of both as well,
        // matching pageTotal.
        const std::int64_t pageAvail = avail + meminfo.field("SwapFree:");
        const int q = position(pageTotal - pageAvail, pageTotal, kSteps);
        if (q != page->value()) {
            page->setValue(q);
        }
    });

    // Four statvfs per disk tick; figures and bars set only when they change.
    QTimer diskTimer;
    // A used figure is not negative, so -1 makes the first successful sample differ and replace
    // the "0" placeholders.
    std::array<std::int64_t, 4> shownUsed{-1, -1, -1, -1};
    auto sampleDisks = [&] {
        for (DriveRow& r : rows) {
            struct statvfs fs {};
            if (::statvfs("/", &fs) != 0) {
                continue;
            }
            // f_blocks and f_bfree count in units of f_frsize; f_bsize stands in where a file
            // system reports 0.
            const std::int64_t unit =
                static_cast<std::int64_t>(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
            const std::int64_t total = static_cast<std::int64_t>(fs.f_blocks) * unit;
            // With a unit of 4096, 1000 blocks and 250 free, total is 4096000, used is 3072000 and
            // the bar goes to 7500. f_bfree includes blocks reserved for the superuser, so those
            // count as free.
            const std::int64_t used = total - static_cast<std::int64_t>(fs.f_bfree) * unit;
            const std::size_t i = static_cast<std::size_t>(&r - rows.data());
            if (used != shownUsed[i]) {
                shownUsed[i] = used;
                r.used->setText(QString::number(used));
                r.total->setText(QString::number(total));
            }
            const int p = position(used, total, kSteps);
            if (p != r.bar->value()) {
                r.bar->setValue(p);
            }
        }
    };
    QObject::connect(&diskTimer, &QTimer::timeout, sampleDisks);
    // Sampling once by hand fills the rows before the window is shown; the timer's first tick
    // comes three seconds later.
    sampleDisks();
    diskTimer.start(3000);
    // Zero, a negative number or text that atoi() reads as 0 leaves the memory timer off, so the
    // three memory bars stay at 0 while the disks are still sampled.
    if (interval > 0) {
        memoryTimer.start(interval);
    }

    window.show();
    return QApplication::exec();
}
