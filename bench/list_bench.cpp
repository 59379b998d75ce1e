// The drive lists with a large fleet: the refill of one list with 10,000 entries (changed and
// unchanged), and the opening of its popup, on real Qt widgets under the offscreen platform.
// Real time per call: what the window's thread is kept from its events.
//
// Defaults as core_bench's: 5 repetitions, medians only.

#include "remote/remote_catalog.h"
#include "remote/remote_readings.h"
#include "widgets/drive_list.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using vistrel::DriveList;

// Local drives, then hosts of a fleet, each with its mounts: `count` entries in all.
std::vector<std::string> fleet(int count, int salt = 0) {
    std::vector<std::string> out{"/", "/home [HOME]", "/boot/efi"};
    for (int host = 0; static_cast<int>(out.size()) < count; ++host) {
        char name[32];
        std::snprintf(name, sizeof name, "web-%03d", host);
        for (int m = 0; m < 50 && static_cast<int>(out.size()) < count; ++m) {
            out.push_back(std::string(name) + ":/srv/data" + std::to_string(m + salt));
        }
    }
    return out;
}

void RefillChanged(benchmark::State& state) {
    DriveList list;
    const auto a = fleet(static_cast<int>(state.range(0)));
    const auto b = fleet(static_cast<int>(state.range(0)), 1);
    list.setEntries(a);
    list.setDrive("web-003:/srv/data7");
    bool flip = false;
    for (auto _ : state) {
        list.setEntries(flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(RefillChanged)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void RefillUnchanged(benchmark::State& state) {
    DriveList list;
    const auto a = fleet(static_cast<int>(state.range(0)));
    list.setEntries(a);
    list.setDrive("web-003:/srv/data7");
    for (auto _ : state) {
        list.setEntries(a);
    }
}
BENCHMARK(RefillUnchanged)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void OpenPopup(benchmark::State& state) {
    const auto a = fleet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        DriveList list;
        list.setEntries(a);
        list.setDrive("web-100:/srv/data7");
        list.show();
        QApplication::processEvents();
        state.ResumeTiming();
        list.showPopup();
        QApplication::processEvents();
        state.PauseTiming();
        list.hidePopup();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenPopup)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The catalog of a fleet of 200 machines of 50 drives each: every machine answers anew at
// every fetch, mostly with the same drives.
class Fleet {
public:
    static constexpr int kHosts = 200;
    Fleet() : m_readings(names()), m_catalog(m_local, m_readings) {
        std::string body;
        for (int m = 49; m >= 0; --m) {
            const std::string mount = m == 0 ? "/" : "/srv/data" + std::to_string(m);
            for (const char* series : {"size_bytes", "free_bytes", "avail_bytes"}) {
                body += std::string("node_filesystem_") + series + "{device=\"/dev/vd" +
                        std::to_string(m) + "\",fstype=\"ext4\",mountpoint=\"" + mount +
                        "\"} 1e12\n";
            }
        }
        m_body = body;
        answerAll();
    }
    // A fresh answer of every machine, as after a fetch.
    void answerAll() {
        for (int i = 0; i < kHosts; ++i) {
            m_readings.startFetch(i, vistrel::RemoteReadings::Clock::now());
            m_readings.told(i, vistrel::HostOutcome{std::make_shared<const vistrel::ExporterAnswer>(
                                                        vistrel::readExporterAnswer(m_body)),
                                                    "", false});
        }
    }
    vistrel::RemoteCatalog& catalog() { return m_catalog; }

private:
    class Local final : public vistrel::DriveCatalog {
    public:
        using DriveCatalog::entries;
        std::vector<std::string> entries(vistrel::DriveLooks& /*looks*/) override {
            return {"/", "/home"};
        }
        bool changed() override { return false; }
    };
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = kHosts - 1; i >= 0; --i) {
            out.push_back("web-" + std::to_string(i));
        }
        return out;
    }
    Local m_local;
    vistrel::RemoteReadings m_readings;
    vistrel::RemoteCatalog m_catalog;
    std::string m_body;
};

// The drive watch's check every 2 s, every machine having answered anew since the last one.
void FleetWatch(benchmark::State& state) {
    Fleet fleet;
    (void)fleet.catalog().entries();
    for (auto _ : state) {
        state.PauseTiming();
        fleet.answerAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(fleet.catalog().changed());
    }
}
BENCHMARK(FleetWatch)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A change of the catalog as the window takes it: the entries read, sorted, and the four
// lists refilled.
void FleetRefillFourLists(benchmark::State& state) {
    Fleet fleet;
    std::vector<std::unique_ptr<DriveList>> lists;
    for (int i = 0; i < 4; ++i) {
        lists.push_back(std::make_unique<DriveList>());
        lists.back()->setEntries(fleet.catalog().entries());
        lists.back()->setDrive("web-" + std::to_string(i) + ":/srv/data7");
        lists.back()->show();
    }
    QApplication::processEvents();
    for (auto _ : state) {
        const std::vector<std::string> entries = fleet.catalog().entries();
        for (auto& list : lists) {
            list->setEntries(entries);
        }
        state.PauseTiming();
        for (auto& list : lists) {
            list->setEntries({"/"}); // the next pass is a change again
        }
        state.ResumeTiming();
    }
}
BENCHMARK(FleetRefillFourLists)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a screen reader listening (Qt's side of it: the events made and dropped).
void FleetRefillFourListsA11y(benchmark::State& state) {
    QAccessible::setActive(true);
    FleetRefillFourLists(state);
    QAccessible::setActive(false);
}
BENCHMARK(FleetRefillFourListsA11y)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    std::string medians = "--benchmark_report_aggregates_only=true";
    args.insert(args.begin() + 1, {reps.data(), medians.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
