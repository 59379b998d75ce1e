// A drive list with a fleet's drives: the real catalog of other machines (their answers told
// as the fetch tells them) in a real QComboBox, offscreen.
#include "remote/remote_catalog.h"
#include "remote/remote_readings.h"
#include "support/fake_catalog.h"
#include "widgets/drive_list.h"

#include <QAbstractItemView>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vistrel {
namespace {

constexpr int kHosts = 200;
constexpr int kMounts = 50; // "/" and /srv/data1 to /srv/data49

std::string hostName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "web-%03d", i);
    return name;
}

std::string fsLines(const std::string& mount, const std::string& device) {
    std::string body;
    for (const char* series : {"size_bytes", "free_bytes", "avail_bytes"}) {
        body += "node_filesystem_";
        body += series;
        body += "{device=\"/dev/" + device + "\",fstype=\"ext4\",mountpoint=\"";
        body += mount + "\"} 1e12\n";
    }
    return body;
}

// Each machine's answer names its mounts last first, as no list should show them.
std::string answerOfMounts() {
    std::string body;
    for (int m = kMounts - 1; m >= 0; --m) {
        body += fsLines(m == 0 ? "/" : "/srv/data" + std::to_string(m), "vd" + std::to_string(m));
    }
    return body;
}

class FleetList : public testing::Test {
protected:
    FleetList() {
        std::vector<std::string> names;
        for (int i = kHosts - 1; i >= 0; --i) {
            names.push_back(hostName(i)); // the hosts file's order: last first
        }
        m_readings = std::make_unique<RemoteReadings>(names);
        m_catalog = std::make_unique<RemoteCatalog>(m_local, *m_readings);
        const auto answer =
            std::make_shared<const ExporterAnswer>(readExporterAnswer(answerOfMounts()));
        for (int i = 0; i < kHosts; ++i) {
            m_readings->startFetch(i, RemoteReadings::Clock::now());
            m_readings->told(i, HostOutcome{answer, "", false});
        }
        m_list.setEntries(m_catalog->entries());
    }
    test::FakeCatalog m_local{{"/", "/home"}};
    std::unique_ptr<RemoteReadings> m_readings;
    std::unique_ptr<RemoteCatalog> m_catalog;
    DriveList m_list;
};

TEST_F(FleetList, ShowsLocalDrivesThenHostByHost) {
    ASSERT_EQ(m_list.count(), 2 + kHosts * kMounts);
    EXPECT_EQ(m_list.itemText(0).toStdString(), "/");
    EXPECT_EQ(m_list.itemText(1).toStdString(), "/home");
    for (int h = 0; h < kHosts; ++h) {
        for (int m = 0; m < kMounts; ++m) {
            const std::string want =
                hostName(h) + ":" + (m == 0 ? "/" : "/srv/data" + std::to_string(m));
            const int index = 2 + h * kMounts + m;
            ASSERT_EQ(m_list.itemText(index).toStdString(), want) << index;
        }
    }
}

// Typing jumps as in any combo box: in the closed list it picks the first entry that starts
// with what was typed; in the open one it moves there, and Return picks it.
TEST_F(FleetList, TypingJumpsToAnEntry) {
    m_list.setDrive("/");
    QTest::keyClicks(&m_list, "web-103:");
    EXPECT_EQ(m_list.drive(), "web-103:/");

    m_list.show();
    m_list.showPopup();
    QAbstractItemView* view = m_list.view();
    QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search
    QTest::keyClicks(view, "WEB-007:/srv/data4");
    EXPECT_EQ(view->currentIndex().data().toString().toStdString(), "web-007:/srv/data4");
    EXPECT_EQ(m_list.drive(), "web-103:/") << "only Return picks in the open list";
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(m_list.drive(), "web-007:/srv/data4");

    // A refill from the catalog keeps the pick, at its place in the new order.
    m_readings->startFetch(kHosts - 1 - 7, RemoteReadings::Clock::now());
    m_readings->told(kHosts - 1 - 7,
                     HostOutcome{std::make_shared<const ExporterAnswer>(
                                     readExporterAnswer(answerOfMounts() + fsLines("/a", "x"))),
                                 "", false});
    ASSERT_TRUE(m_catalog->changed());
    m_list.setEntries(m_catalog->entries());
    EXPECT_EQ(m_list.drive(), "web-007:/srv/data4");
    EXPECT_EQ(m_list.itemText(2 + 7 * kMounts + 1).toStdString(), "web-007:/a");
    EXPECT_EQ(m_list.currentText().toStdString(), "web-007:/srv/data4");
}

} // namespace
} // namespace vistrel
