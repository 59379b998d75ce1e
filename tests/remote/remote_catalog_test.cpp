#include "remote/remote_catalog.h"

#include "platform/stored_drive.h"
#include "remote/remote_drive.h"
#include "remote/server_readings.h"
#include "support/fake_catalog.h"

#include <gtest/gtest.h>

#include <memory>

namespace vistrel {
namespace {

std::string fsLines(std::string_view mount, std::string_view size) {
    std::string out;
    for (const char* series : {"size_bytes", "free_bytes", "avail_bytes"}) {
        out += "node_filesystem_" + std::string(series) + "{device=\"/dev/" +
               std::string(mount.substr(1)) + "\",fstype=\"ext4\",mountpoint=\"" +
               std::string(mount) + "\"} " + std::string(size) + "\n";
    }
    return out;
}

class RemoteCatalogOfTwoHosts : public testing::Test {
protected:
    void answer(int host, const std::string& body) {
        ASSERT_TRUE(m_readings.startFetch(host, RemoteReadings::Clock::now()));
        m_readings.told(
            host, HostOutcome{std::make_shared<const ExporterAnswer>(readExporterAnswer(body)), "",
                              false});
    }
    test::FakeCatalog m_local{{"/", "/home"}};
    RemoteReadings m_readings{{"nas", "vps"}};
    RemoteCatalog m_catalog{m_local, m_readings};
};

TEST_F(RemoteCatalogOfTwoHosts, ListsTheHostsFilesystemsAfterTheLocalDrives) {
    EXPECT_FALSE(m_catalog.changed());
    EXPECT_EQ(m_catalog.entries(), (std::vector<std::string>{"/", "/home"}));
    answer(1, fsLines("/", "100"));
    answer(0, fsLines("/srv/my disk", "100") + fsLines("/a", "100"));
    EXPECT_TRUE(m_catalog.changed());
    EXPECT_EQ(m_catalog.entries(),
              (std::vector<std::string>{"/", "/home", "nas:/a", "nas:/srv/my\\040disk", "vps:/"}));
    EXPECT_FALSE(m_catalog.changed());
    // The same answer again changes nothing; a host that fails keeps its entries.
    answer(0, fsLines("/srv/my disk", "100") + fsLines("/a", "100"));
    ASSERT_TRUE(m_readings.startFetch(1, RemoteReadings::Clock::now()));
    m_readings.told(1, HostOutcome{nullptr, "connection refused", false});
    EXPECT_FALSE(m_catalog.changed());
}

// A fleet is found by its names: the hosts in order whatever the hosts file's order, each
// host's mounts in order whatever its answer's.
TEST(RemoteCatalog, ListsTheFleetHostByHost) {
    test::FakeCatalog local{{"/", "/home"}};
    RemoteReadings readings{{"web-10", "db", "web-9"}};
    RemoteCatalog catalog{local, readings};
    const auto answer = [&](int host, const std::string& body) {
        ASSERT_TRUE(readings.startFetch(host, RemoteReadings::Clock::now()));
        readings.told(host,
                      HostOutcome{std::make_shared<const ExporterAnswer>(readExporterAnswer(body)),
                                  "", false});
    };
    const std::string disks = fsLines("/srv-old", "1") + fsLines("/srv/d10", "1") +
                              fsLines("/srv/d9", "1") + fsLines("/", "1");
    for (int host = 0; host < 3; ++host) {
        answer(host, disks);
    }
    std::vector<std::string> expected{"/", "/home"};
    for (const char* host : {"db", "web-9", "web-10"}) {
        for (const char* mount : {"/", "/srv/d9", "/srv/d10", "/srv-old"}) {
            expected.push_back(std::string(host) + ":" + mount);
        }
    }
    EXPECT_TRUE(catalog.changed());
    EXPECT_EQ(catalog.entries(), expected);
    EXPECT_FALSE(catalog.changed());
    answer(1, disks);
    EXPECT_FALSE(catalog.changed()) << "a new answer with the same filesystems";
    answer(2, disks + fsLines("/srv/d1", "1"));
    EXPECT_TRUE(catalog.changed()) << "one more filesystem";
    EXPECT_EQ(catalog.entries()[7], "web-9:/srv/d1");
    EXPECT_FALSE(catalog.changed());
}

TEST_F(RemoteCatalogOfTwoHosts, KeepsRemoteDrivesAsStableNames) {
    const std::string longMount = "/srv/a/mount/point/too/long/for/a/record";
    const std::string part = remoteDrivePart("nas", longMount);
    const std::string shortName = m_catalog.stableName(part, 28);
    EXPECT_TRUE(isRemoteShortName(shortName)) << shortName;
    EXPECT_EQ(m_catalog.stableName(part, 10), "");
    for (const std::string& kept : {part, shortName, std::string("gone:/srv")}) {
        EXPECT_TRUE(m_catalog.isStableName(kept)) << kept;
        // Not answered yet: kept as stored, the row n/a.
        EXPECT_EQ(placeStoredDrive(m_catalog, kept).way, StoredDrive::Way::AsStored) << kept;
    }
    answer(0, fsLines(longMount, "100"));
    EXPECT_EQ(m_catalog.resolve(part), part);
    EXPECT_EQ(m_catalog.resolve(shortName), part);
    EXPECT_EQ(m_catalog.resolve("nas:/elsewhere"), "");
    EXPECT_FALSE(m_catalog.isStableName("/home"));
}

TEST(RemoteCatalogWithServer, ListsTheServersMachinesAmongTheHostsByNameAndFindsTheirShortNames) {
    test::FakeCatalog local{{"/", "/home"}};
    RemoteReadings readings{{"nas"}};
    ServerReadings server{"prom:9090", {"nas"}};
    RemoteCatalog catalog{local, readings, &server};
    const std::string machine = "db-primary.eu-west.example.org";
    ASSERT_TRUE(server.startListing(ServerReadings::Clock::now()));
    server.toldListing(
        {std::make_shared<const ServerListing>(readServerListing(
             R"({"status":"success","data":{"resultType":"vector","result":[
               {"metric":{"instance":")" +
             machine +
             R"(:9100","mountpoint":"/var/lib/postgresql","fstype":"xfs","device":"/dev/vdb"},"value":[1,"10"]},
               {"metric":{"instance":"nas:9100","mountpoint":"/","fstype":"xfs","device":"/dev/vda"},"value":[1,"10"]}]}})")),
         "", false});
    ASSERT_TRUE(readings.startFetch(0, RemoteReadings::Clock::now()));
    readings.told(0, HostOutcome{std::make_shared<const ExporterAnswer>(
                                     readExporterAnswer(fsLines("/srv", "100"))),
                                 "", false});
    const std::string part = machine + ":/var/lib/postgresql";
    EXPECT_TRUE(catalog.changed());
    // One order for the hosts file's machines and the server's; the exporter's nas wins.
    EXPECT_EQ(catalog.entries(), (std::vector<std::string>{"/", "/home", part, "nas:/srv"}));
    EXPECT_FALSE(catalog.changed());
    const std::string shortName = catalog.stableName(part, 28);
    EXPECT_EQ(shortName.rfind("*:#", 0), 0U) << shortName;
    EXPECT_TRUE(catalog.isStableName(shortName));
    EXPECT_EQ(catalog.resolve(shortName), part);
    EXPECT_EQ(catalog.resolve(part), part);
}

} // namespace
} // namespace vistrel
