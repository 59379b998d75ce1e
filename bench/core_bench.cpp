// The sampling core beside the raw system calls it is made of, measured in one run so that
// the ratio of the two is what counts, not the machine. A counting allocator stands in for
// the global operator new of this binary, so the ticks' heap use after the first one shows.
//
// Defaults (each can be overridden on the command line): 5 repetitions in random interleaving,
// medians only. After the runs a summary gives each pair's ratio and the allocations per tick.

#include "platform/linux/disk_space.h"
#include "platform/linux/drive_catalog.h"
#include "platform/linux/memory_status.h"
#include "remote/exporter_answer.h"
#include "sampling/disk_sampler.h"
#include "sampling/fill_estimate.h"
#include "sampling/memory_gauges.h"
#include "sampling/query_pool.h"
#include "settings/record_map.h"
#include "settings/settings_store.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

// ---- counting allocator ------------------------------------------------------------------
// The replacements hand out malloc's memory and give it back with free; the compiler cannot
// see that the two belong together once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
// Shared by each replaced operator new below and read before and after a stretch of ticks; the
// difference is that stretch's allocation count. It covers the whole process, so what a pool's
// worker allocates is counted along with the calling thread's own. It is only ever increased:
// frees are not subtracted, so a buffer taken and given back within a tick still counts as one.
std::atomic<std::uint64_t> g_allocations{0};

// Counts the request before trying it, so a failed one counts too. Relaxed order is enough because
// the counter guards no other data; only the increments themselves must not get lost.
void* counted(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the callers would take for running out of memory, so an
    // empty request asks for one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* countedAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = nullptr;
    // posix_memalign takes only alignments that are a power of two and a multiple of
    // sizeof(void*), so smaller ones are raised: with 8-byte pointers an alignment of 4 becomes 8,
    // while 64 stays 64.
    const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
    // posix_memalign reports failure by its return value, so p is handed on only when that is 0.
    // Its memory may be released with plain free, which lets the aligned deletes below share the
    // ordinary way out.
    return ::posix_memalign(&p, a, size == 0 ? 1 : size) == 0 ? p : nullptr;
}
} // namespace

void* operator new(std::size_t size) {
    // The throwing forms must not return null, so a null from the counting helper becomes
    // bad_alloc here; the nothrow forms pass the null on.
    if (void* p = counted(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwards to the single-object form, which does the counting. Counting here as well would
    // book each array twice.
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = countedAligned(size, align)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return ::operator new(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return countedAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return countedAligned(size, align);
}
// All the deletes come down to free, which accepts null and needs neither size nor alignment; the
// extra parameters only pick the overload. Each form of new has to keep getting its memory from
// malloc or posix_memalign for this to hold.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

#pragma GCC diagnostic pop

namespace {

using namespace vistrel;

std::uint64_t allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}

// Heap allocations per call of `tick`, after a first call that may grow buffers.
double allocationsPerTick(const std::function<void()>& tick, int calls = 1000) {
    // This call is left out of the count: it comes before the counter is read. The std::function
    // itself was also built by then, so wrapping the lambda does not show up in the result.
    tick();
    const std::uint64_t before = allocations();
    for (int i = 0; i < calls; ++i) {
        tick();
    }
    // The result is an average and may be a fraction: 2 allocations in 1000 calls give 0.002.
    // Exactly 0 means that none of the counted calls allocated.
    return static_cast<double>(allocations() - before) / calls;
}

// ---- the raw floors ----------------------------------------------------------------------

constexpr const char* kMeminfo = "/proc/meminfo";

// One bare read of a file: open, one read into a buffer, close.
ssize_t readOnce(const char* path, char* buffer, std::size_t size) {
    // Returns the byte count of the single read, or -1 if the open or the read failed. It does not
    // loop, so a file longer than the buffer is cut off, and the text is not null-terminated:
    // callers have to use the returned length.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    const ssize_t got = ::read(fd, buffer, size);
    ::close(fd);
    return got;
}

// ---- what the benchmarks work on ---------------------------------------------------------

// Four drive rows. "/" in every row is the first start's layout; `mixed` takes the real
// mounts a user calls drives (in the catalog's order), repeated to fill four rows.
std::array<std::string, kDriveRowCount> g_rootRows{"/", "/", "/", "/"};
std::array<std::string, kDriveRowCount> g_mixedRows;
// Set only by findMixedRows, and then read by registerAll and printSummary, so that the mixed
// benchmarks are registered and summed up only where g_mixedRows has been filled.
bool g_haveMixed = false;

// Must run before registerAll, which decides by g_haveMixed what to register.
void findMixedRows() {
    LinuxDriveCatalog catalog;
    std::vector<std::string> drives;
    for (const std::string& entry : catalog.entries()) {
        // Keeps an entry's text up to its first space. Without a space find gives npos, and substr
        // then takes the whole entry.
        drives.push_back(entry.substr(0, entry.find(' ')));
    }
    // With fewer than two drives the rows could not differ from each other, so g_mixedRows stays
    // empty and the flag false.
    if (drives.size() < 2) {
        return;
    }
    for (std::size_t i = 0; i < g_mixedRows.size(); ++i) {
        // The modulo repeats a short list from its start: drives a, b, c fill the rows as a, b, c,
        // a. With more than four drives only the first four are used.
        g_mixedRows[i] = drives[i % drives.size()];
    }
    g_haveMixed = true;
}

std::array<RowInput, kDriveRowCount>
tickInputs(const std::array<std::string, kDriveRowCount>& rows) {
    std::array<RowInput, kDriveRowCount> inputs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The second and third values are the same in each row, so two sets of inputs differ only
        // in their drives. The benchmarks build the inputs before their timed loops, which keeps
        // this work out of the figures.
        inputs[i] = {rows[i], 1, 0};
    }
    return inputs;
}

// The refresh reads the rows as the tick does.
std::array<RowInput, kDriveRowCount>
refreshInputs(const std::array<std::string, kDriveRowCount>& rows) {
    return tickInputs(rows);
}

// A root path as the disk backend is given it: the drive part and a separator.
std::array<std::string, kDriveRowCount>
rootPaths(const std::array<std::string, kDriveRowCount>& rows) {
    std::array<std::string, kDriveRowCount> paths;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // "/" stays as it is and "/home" becomes "/home/". The check keeps the root from turning
        // into "//".
        paths[i] = rows[i].ends_with('/') ? rows[i] : rows[i] + "/";
    }
    return paths;
}

// The window, reduced to what the settings load and save read and write.
class PlainTarget final : public SettingsTarget {
public:
    // The setters store what they are given, without checks or conversion, so that the settings
    // benchmarks measure the load and save rather than the target.
    void selectDrive(int row, const std::string& text) override { m_drive[idx(row)] = text; }
    void setThreshold(int row, std::int64_t bytes) override { m_threshold[idx(row)] = bytes; }
    void setWindowHeight(float twips) override { m_height = twips; }
    void setWindowWidth(float twips) override { m_width = twips; }
    void setBeepBox(int row, std::int16_t value) override { m_beep[idx(row)] = value; }
    void setMemoryInterval(std::int32_t ms) override { m_memoryMs = ms; }
    void setDiskInterval(std::int32_t ms) override { m_diskMs = ms; }
    std::string driveText(int row) const override { return m_drive[idx(row)]; }
    std::int64_t threshold(int row) const override { return m_threshold[idx(row)]; }
    float windowHeight() const override { return m_height; }
    float windowWidth() const override { return m_width; }
    std::int16_t beepBox(int row) const override { return m_beep[idx(row)]; }
    std::int32_t memoryInterval() const override { return m_memoryMs; }
    std::int32_t diskInterval() const override { return m_diskMs; }

private:
    // Rows are numbered from 1 in this interface: row 1 is index 0 and row 4 is index 3. There is
    // no range check, so a row outside 1 to 4 must not be passed in.
    static std::size_t idx(int row) { return static_cast<std::size_t>(row - 1); }
    std::array<std::string, 4> m_drive;
    std::array<std::int64_t, 4> m_threshold{};
    std::array<std::int16_t, 4> m_beep{};
    float m_height = 0;
    float m_width = 0;
    std::int32_t m_memoryMs = 0;
    std::int32_t m_diskMs = 0;
};

// Kept apart from the file's path because main removes the whole directory at the end.
std::string g_settingsDir;
std::string g_settingsPath;

// Has to run before the benchmarks, since the settings loads, saves and floors all work on this
// one file. If no directory can be made the program ends with status 1.
void makeSettingsFile() {
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/vistrel-core-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    g_settingsDir = pattern;
    g_settingsPath = g_settingsDir + "/monitor.dat";
    PlainTarget target;
    recoverSettings(g_settingsPath, "/", target); // writes records 2 to 17 and loads them
}

// ---- (a) memory tick ---------------------------------------------------------------------

void BM_MemoryTick(benchmark::State& state) {
    LinuxMemorySource source;
    // The totals are taken once and then passed to each sample, so the loop times the recurring
    // part of the work alone.
    const MemoryTotals totals = takeMemoryTotals(source);
    // One sample ahead of the counter, so that buffers growing on first use are not booked to the
    // ticks.
    benchmark::DoNotOptimize(sampleMemory(source, totals.physTotal, totals.pageFileTotal));
    const std::uint64_t before = allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampleMemory(source, totals.physTotal, totals.pageFileTotal));
    }
    // The right side of the assignment is evaluated first, so what the counters map allocates for
    // its new entry is not part of the difference.
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

// The floor of a tick: one reading of /proc/meminfo, bare (open + read + close) or from a
// descriptor kept open, as the source reads it.
void BM_MemoryFloorOpenReadClose(benchmark::State& state) {
    std::array<char, 8192> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readOnce(kMeminfo, buffer.data(), buffer.size()));
        // Makes the compiler assume that the buffer is looked at, so the filling of it counts as
        // used although nothing here reads the bytes.
        benchmark::ClobberMemory();
    }
}

void BM_MemoryFloorKeptOpenPread(benchmark::State& state) {
    std::array<char, 8192> buffer;
    const int fd = ::open(kMeminfo, O_RDONLY | O_CLOEXEC);
    for (auto _ : state) {
        // Offset 0 on each call reads the text from its start again without an lseek, and the
        // kernel produces the figures anew. Beside the benchmark above, this leaves out the cost
        // of open and close.
        benchmark::DoNotOptimize(::pread(fd, buffer.data(), buffer.size(), 0));
        benchmark::ClobberMemory();
    }
    ::close(fd);
}

// The tick's own part beyond the read: parsing the text once.
void BM_MemoryPartParse(benchmark::State& state) {
    std::array<char, 8192> buffer;
    // Read once outside the loop, so that each iteration parses the same text and no system call
    // is timed.
    const ssize_t got = readOnce(kMeminfo, buffer.data(), buffer.size());
    // A failed read gives -1, which would become a huge length when cast; it is turned into an
    // empty view instead.
    const std::string_view text(buffer.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
    MemoryStatus status;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseMeminfo(text, status));
        benchmark::ClobberMemory();
    }
}

// ---- (b) disk tick, (c) RefreshDriveRows -------------------------------------------------

void diskTick(benchmark::State& state, const std::array<std::string, kDriveRowCount>* rows) {
    LinuxDiskSpace disk;
    DiskSampler sampler(disk, '/', ",");
    const auto inputs = tickInputs(*rows);
    benchmark::DoNotOptimize(sampler.refresh(refreshInputs(*rows)));
    benchmark::DoNotOptimize(sampler.tick(inputs));
    const std::uint64_t before = allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampler.tick(inputs));
    }
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

void diskFloor(benchmark::State& state, const std::array<std::string, kDriveRowCount>* rows) {
    const auto paths = rootPaths(*rows);
    struct statvfs fs {};
    for (auto _ : state) {
        // One iteration is a statvfs call for each of the four rows, so its time stands directly
        // beside that of one tick over four rows.
        for (const std::string& path : paths) {
            benchmark::DoNotOptimize(::statvfs(path.c_str(), &fs));
        }
        benchmark::ClobberMemory();
    }
}

// Ticks 3 s apart on the samplers' clock, after a run-in that fills every row's ring: the
// line through 10 minutes of samples, four times a tick, on top of the queries.
void diskTickFullRings(benchmark::State& state) {
    LinuxDiskSpace disk;
    DiskSampler sampler(disk, '/', ",");
    const auto inputs = tickInputs(g_rootRows);
    FillEstimate::Clock::time_point now{std::chrono::hours(1)};
    for (std::size_t i = 0; i <= FillEstimate::kCapacity; ++i) {
        now += std::chrono::seconds(3);
        benchmark::DoNotOptimize(sampler.tickAt(inputs, now));
    }
    const std::uint64_t before = allocations();
    for (auto _ : state) {
        now += std::chrono::seconds(3);
        benchmark::DoNotOptimize(sampler.tickAt(inputs, now));
    }
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

// Four rows' worth of a steady fill, full rings: the longest run passes every test at once.
// What is available stays at 200 GiB (under 3 days at 1 MiB/s) however long the benchmark runs,
// so that no iteration finds the drive full and stops short.
void fillEstimatesSteady(benchmark::State& state) {
    constexpr std::int64_t kTotal = std::int64_t{1} << 50;
    constexpr std::int64_t kAvailable = std::int64_t{200} << 30;
    std::array<FillEstimate, kDriveRowCount> estimates;
    FillEstimate::Clock::time_point now{std::chrono::hours(1)};
    std::int64_t used = std::int64_t{1} << 40;
    const auto sample = [&] {
        now += std::chrono::seconds(3);
        used += std::int64_t{3} << 20;
        for (FillEstimate& e : estimates) {
            e.add(now, DiskFigures{kTotal, kTotal - used, kAvailable});
            benchmark::DoNotOptimize(e.timeToFull());
        }
    };
    for (std::size_t i = 0; i <= FillEstimate::kCapacity; ++i) {
        sample();
    }
    if (!estimates[0].timeToFull()) {
        state.SkipWithError("the steady fill gave no time");
        return;
    }
    for (auto _ : state) {
        sample();
    }
}

// The estimate's dearest case, four rows' worth: full rings of a fill that sped up tenfold
// 30 s ago, so that the search walks down from the whole ring to the run after the change,
// weighing the parts of every run that fits its line closely enough.
void fillEstimatesChanged(benchmark::State& state) {
    constexpr std::int64_t kTotal = std::int64_t{1} << 40;
    std::array<FillEstimate, kDriveRowCount> estimates;
    FillEstimate::Clock::time_point now{std::chrono::hours(1)};
    std::int64_t used = std::int64_t{1} << 38;
    for (std::size_t i = 0; i <= FillEstimate::kCapacity; ++i) {
        now += std::chrono::seconds(2);
        used += (i + 15 >= FillEstimate::kCapacity ? 20 : 2) * (std::int64_t{1} << 20);
        for (FillEstimate& e : estimates) {
            e.add(now, DiskFigures{kTotal, kTotal - used, kTotal - used});
        }
    }
    if (!estimates[0].timeToFull()) {
        state.SkipWithError("the changed fill gave no time");
        return;
    }
    for (auto _ : state) {
        for (const FillEstimate& e : estimates) {
            benchmark::DoNotOptimize(e.timeToFull());
        }
    }
}

// As the program sees a tick: seconds apart, so the mount table's poll (due at most every
// 100 ms) runs on every tick and nothing is warm in the caches. Timed by hand, sleeps left out.
constexpr auto kTickSpacing = std::chrono::milliseconds(105);
// Sleeping alone takes 25 x 105 ms, about 2.6 s for each repetition, or close to 8 s for the three
// repetitions of one spaced benchmark.
constexpr int kSpacedTicks = 25;

void diskTickSpaced(benchmark::State& state) {
    LinuxDiskSpace disk;
    DiskSampler sampler(disk, '/', ",");
    const auto inputs = tickInputs(g_rootRows);
    benchmark::DoNotOptimize(sampler.refresh(refreshInputs(g_rootRows)));
    benchmark::DoNotOptimize(sampler.tick(inputs));
    for (auto _ : state) {
        std::this_thread::sleep_for(kTickSpacing);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sampler.tick(inputs));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void diskFloorSpaced(benchmark::State& state) {
    const auto paths = rootPaths(g_rootRows);
    struct statvfs fs {};
    for (auto _ : state) {
        // The floor sleeps just as long as the tick it is compared with, so both start from
        // similarly cold caches and the ratio does not favour either.
        std::this_thread::sleep_for(kTickSpacing);
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& path : paths) {
            benchmark::DoNotOptimize(::statvfs(path.c_str(), &fs));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

// The same ticks as the window takes them: the queries on the pool's worker, the tick waiting
// for their answers. Timed in real time (what the window's thread waits) and in the CPU time
// of the whole process (what the tick costs, the worker's share included).
QueryPool::SourceFactory linuxDisks() {
    // Each call of the factory makes a new LinuxDiskSpace and hands its ownership to the caller.
    return [] { return std::make_unique<LinuxDiskSpace>(); };
}

void diskTickPooled(benchmark::State& state, const std::array<std::string, kDriveRowCount>* rows) {
    QueryPool pool(linuxDisks());
    DiskSampler sampler(pool, '/', ",");
    const auto inputs = tickInputs(*rows);
    benchmark::DoNotOptimize(sampler.refresh(refreshInputs(*rows)));
    benchmark::DoNotOptimize(sampler.tick(inputs));
    const std::uint64_t before = allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampler.tick(inputs));
    }
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

void diskTickPooledSpaced(benchmark::State& state) {
    QueryPool pool(linuxDisks());
    DiskSampler sampler(pool, '/', ",");
    const auto inputs = tickInputs(g_rootRows);
    benchmark::DoNotOptimize(sampler.refresh(refreshInputs(g_rootRows)));
    benchmark::DoNotOptimize(sampler.tick(inputs));
    for (auto _ : state) {
        std::this_thread::sleep_for(kTickSpacing);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sampler.tick(inputs));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

void refreshDriveRowsPooled(benchmark::State& state,
                            const std::array<std::string, kDriveRowCount>* rows) {
    QueryPool pool(linuxDisks());
    DiskSampler sampler(pool, '/', ",");
    const auto views = refreshInputs(*rows);
    benchmark::DoNotOptimize(sampler.refresh(views));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampler.refresh(views));
    }
}

void refreshDriveRows(benchmark::State& state,
                      const std::array<std::string, kDriveRowCount>* rows) {
    LinuxDiskSpace disk;
    DiskSampler sampler(disk, '/', ",");
    const auto views = refreshInputs(*rows);
    benchmark::DoNotOptimize(sampler.refresh(views));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampler.refresh(views));
    }
}

// ---- (d) settings load and save ----------------------------------------------------------

void BM_SettingsLoad(benchmark::State& state) {
    PlainTarget target;
    for (auto _ : state) {
        // The same target is loaded again and again, so each pass overwrites the values of the one
        // before it.
        loadSettings(g_settingsPath, "/", target);
    }
}

void BM_SettingsSave(benchmark::State& state) {
    PlainTarget target;
    // Loading first means that the save writes the file's own settings. A fresh PlainTarget would
    // save empty drives and zeros, and the other settings benchmarks, interleaved with this one,
    // use the same file.
    loadSettings(g_settingsPath, "/", target);
    for (auto _ : state) {
        saveSettings(g_settingsPath, "/", target);
    }
}

// The file's 17 records of 30 bytes, read bare.
void BM_SettingsFloorRead(benchmark::State& state) {
    // 17 x 30 = 510 bytes, so one read can take in the whole file.
    std::array<char, 510> buffer;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readOnce(g_settingsPath.c_str(), buffer.data(), buffer.size()));
        benchmark::ClobberMemory();
    }
}

// Records 2 to 15 written bare: open, one write, close.
void BM_SettingsFloorWrite(benchmark::State& state) {
    // Records 2 to 15 are 14 records, and 14 x 30 = 420 bytes. Offset 30 skips record 1, so the
    // block covers bytes 30 to 449.
    std::array<char, 420> buffer;
    // The block is taken from the file itself, so writing it back leaves the contents as they were
    // for the other settings benchmarks.
    const int fd = ::open(g_settingsPath.c_str(), O_RDONLY | O_CLOEXEC);
    (void)::pread(fd, buffer.data(), buffer.size(), 30);
    ::close(fd);
    for (auto _ : state) {
        // Opened without O_TRUNC, so the records outside the written block stay in the file.
        const int out = ::open(g_settingsPath.c_str(), O_WRONLY | O_CLOEXEC);
        benchmark::DoNotOptimize(::pwrite(out, buffer.data(), buffer.size(), 30));
        ::close(out);
    }
}

// ---- (f) a remote machine's answer ---------------------------------------------------------

// What a node exporter with the filesystem collector alone answers for 300 filesystems: for
// each, its seven node_filesystem_* series under their HELP and TYPE lines, and the exporter's
// own metrics around them.
std::string exporterAnswer300() {
    constexpr std::array<const char*, 7> kSeries = {"avail_bytes", "device_error", "files",
                                                    "files_free",  "free_bytes",   "readonly",
                                                    "size_bytes"};
    std::string body = "# HELP go_goroutines Number of goroutines that currently exist.\n"
                       "# TYPE go_goroutines gauge\ngo_goroutines 8\n";
    for (const char* series : kSeries) {
        body += std::string("# HELP node_filesystem_") + series + " Filesystem figure.\n";
        body += std::string("# TYPE node_filesystem_") + series + " gauge\n";
        for (int i = 0; i < 300; ++i) {
            body += std::string("node_filesystem_") + series + "{device=\"/dev/sd" +
                    std::to_string(i) + "\",fstype=\"ext4\",mountpoint=\"/srv/disk" +
                    std::to_string(i) + "\"} " +
                    (series[0] == 'd' || series[0] == 'r' ? std::string("0")
                                                          : std::to_string(1000000000000LL + i)) +
                    "\n";
        }
    }
    return body + "node_scrape_collector_success{collector=\"filesystem\"} 1\n";
}

void BM_ExporterAnswer300(benchmark::State& state) {
    const std::string body = exporterAnswer300();
    const std::uint64_t before = allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readExporterAnswer(body));
    }
    state.counters["bytes"] = static_cast<double>(body.size());
    state.counters["allocs_per_answer"] =
        static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

// The least that any reader of the answer line by line does: find each line's end and look at
// its first byte.
void BM_ExporterFloorLines(benchmark::State& state) {
    const std::string body = exporterAnswer300();
    for (auto _ : state) {
        std::size_t firsts = 0;
        for (std::size_t at = 0; at < body.size();) {
            firsts += static_cast<unsigned char>(body[at]);
            const std::size_t end = body.find('\n', at);
            at = end == std::string::npos ? body.size() : end + 1;
        }
        benchmark::DoNotOptimize(firsts);
    }
}

// ---- (e) the drive catalog -----------------------------------------------------------------

void BM_CatalogRead(benchmark::State& state) {
    LinuxDriveCatalog catalog;
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.entries());
    }
}

void BM_CatalogReadPooled(benchmark::State& state) {
    LinuxDriveCatalog catalog;
    // The pool is made once before the loop, so starting it up is not timed, only the reads that
    // go through it.
    QueryPool pool(linuxDisks());
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.entries(pool));
    }
}

void BM_CatalogFloorRead(benchmark::State& state) {
    std::array<char, 65536> buffer;
    for (auto _ : state) {
        // A single read into 64 KiB, so a mount table that does not fit into one read is measured
        // by its first piece only.
        benchmark::DoNotOptimize(readOnce("/proc/self/mountinfo", buffer.data(), buffer.size()));
        benchmark::ClobberMemory();
    }
}

// The drive watch's check, every 2 s in the window: has the mount table changed?
void BM_DriveWatch(benchmark::State& state) {
    LinuxDriveCatalog catalog;
    // The table is read and checked once before counting, so that the loop measures the repeated
    // check alone.
    benchmark::DoNotOptimize(catalog.entries());
    benchmark::DoNotOptimize(catalog.changed());
    const std::uint64_t before = allocations();
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.changed());
    }
    state.counters["allocs_per_tick"] =
        static_cast<double>(allocations() - before) / static_cast<double>(state.iterations());
}

void BM_DriveWatchFloorPoll(benchmark::State& state) {
    const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    for (auto _ : state) {
        // Linux reports a change of the mount table as a priority event on this file. The timeout
        // of 0 makes poll return at once, so the call is a pure check and does not wait.
        pollfd watch{fd, POLLPRI, 0};
        benchmark::DoNotOptimize(::poll(&watch, 1, 0));
    }
    ::close(fd);
}

// ---- summary -------------------------------------------------------------------------------

struct Figures {
    double cpu = 0;  // ns per iteration
    double real = 0; // ns per iteration (the hand-timed part where manual time is used)
};

// Keeps each benchmark's median (or its only run) for the summary, and prints as usual.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A failed run has no usable times; without an entry in the map its pairs are left out
            // of the summary.
            if (run.error_occurred) {
                continue;
            }
            // With several repetitions the individual runs are passed over and only the median
            // aggregate is kept. With one repetition there are no aggregates, so the run itself
            // stands in.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (single || median) {
                // function_name holds the name without the suffixes the library adds for its
                // settings: the key stays "DiskTick/spaced" though the console also shows
                // iterations, repeats and manual time. That is what lets printSummary look up the
                // registered names.
                m_figures[run.run_name.function_name] = {run.GetAdjustedCPUTime(),
                                                         run.GetAdjustedRealTime()};
            }
        }
        // Handing the runs on to the base class keeps the normal console table.
        ConsoleReporter::ReportRuns(runs);
    }
    const std::map<std::string, Figures>& figures() const { return m_figures; }

private:
    std::map<std::string, Figures> m_figures;
};

struct Pair {
    const char* what;
    const char* core;
    const char* floor;
    bool real;        // compare hand-timed real time rather than CPU time
    double target;    // 0: reported only
    double times = 1; // the core against this many floors (a cost per filesystem, say)
};

void printSummary(const std::map<std::string, Figures>& f) {
    const Pair pairs[] = {
        {"memory tick vs 1 open+read+close", "MemoryTick", "MemoryFloor/OpenReadClose", false, 1.3},
        {"memory tick vs 1 pread (kept open)", "MemoryTick", "MemoryFloor/PreadKeptOpen", false, 0},
        {"  part: 1 parse of the text", "MemoryPart/Parse", "MemoryFloor/PreadKeptOpen", false, 0},
        {"disk tick \"/\" x4 vs 4 statvfs", "DiskTick/root", "DiskFloor/root", false, 1.5},
        {"disk tick mixed vs 4 statvfs", "DiskTick/mixed", "DiskFloor/mixed", false, 1.5},
        {"disk tick 105 ms apart vs 4 statvfs", "DiskTick/spaced", "DiskFloor/spaced", true, 1.5},
        {"disk tick, full rings, vs 4 statvfs", "DiskTick/fullRings", "DiskFloor/root", false, 1.5},
        {"  part: 4 steady fill estimates", "FillEstimate/steady4", "DiskFloor/root", false, 0},
        {"  part: 4 fill estimates after a change", "FillEstimate/changed4", "DiskFloor/root",
         false, 0},
        {"pooled disk tick \"/\" x4, process CPU", "DiskTickPooled/root", "DiskFloor/root", false,
         1.5},
        {"pooled disk tick \"/\" x4, real time", "DiskTickPooled/root", "DiskFloor/root", true, 0},
        {"pooled disk tick mixed, process CPU", "DiskTickPooled/mixed", "DiskFloor/mixed", false,
         1.5},
        {"pooled disk tick 105 ms apart, real", "DiskTickPooled/spaced", "DiskFloor/spaced", true,
         0},
        {"RefreshDriveRows \"/\" x4 vs 4 statvfs", "RefreshDriveRows/root", "DiskFloor/root", false,
         0},
        {"pooled RefreshDriveRows, process CPU", "RefreshDriveRowsPooled/root", "DiskFloor/root",
         false, 0},
        {"pooled RefreshDriveRows, real time", "RefreshDriveRowsPooled/root", "DiskFloor/root",
         true, 0},
        {"RefreshDriveRows mixed vs 4 statvfs", "RefreshDriveRows/mixed", "DiskFloor/mixed", false,
         0},
        {"settings load vs read 510 B", "SettingsLoad", "SettingsFloor/Read510", false, 0},
        {"settings save vs read 510 B", "SettingsSave", "SettingsFloor/Read510", false, 0},
        {"settings save vs write 420 B", "SettingsSave", "SettingsFloor/Write420", false, 0},
        {"exporter answer, 300 fs, vs 4 statvfs", "ExporterAnswer/300fs", "DiskFloor/root", false,
         0},
        {"  per filesystem vs 1 statvfs", "ExporterAnswer/300fs", "DiskFloor/root", false, 1.0,
         300.0 / 4},
        {"exporter answer, 300 fs, vs its lines", "ExporterAnswer/300fs", "ExporterFloor/lines",
         false, 0},
        {"catalog read vs read mountinfo", "CatalogRead", "CatalogFloor/ReadMountinfo", false, 0},
        {"pooled catalog read, real time", "CatalogReadPooled", "CatalogFloor/ReadMountinfo", true,
         0},
        {"drive watch vs 1 poll", "DriveWatch", "DriveWatchFloor/Poll", false, 0},
    };
    std::printf("\n%-40s %12s %12s %7s %8s\n", "core vs floor (medians, same run)", "core ns",
                "floor ns", "ratio", "target");
    for (const Pair& p : pairs) {
        auto core = f.find(p.core);
        auto floor = f.find(p.floor);
        if (core == f.end() || floor == f.end()) {
            continue;
        }
        const double c = p.real ? core->second.real : core->second.cpu;
        const double fl = (p.real ? floor->second.real : floor->second.cpu) * p.times;
        const double ratio = c / fl;
        char target[32] = "-";
        if (p.target > 0) {
            std::snprintf(target, sizeof target, "%.1f %s", p.target,
                          ratio <= p.target ? "ok" : "MISS");
        }
        std::printf("%-40s %12.0f %12.0f %7.2f %8s\n", p.what, c, fl, ratio, target);
    }

    // Allocations per tick after the first, counted outside the timed runs.
    LinuxMemorySource memory;
    const MemoryTotals totals = takeMemoryTotals(memory);
    const double memoryAllocs = allocationsPerTick([&] {
        benchmark::DoNotOptimize(sampleMemory(memory, totals.physTotal, totals.pageFileTotal));
    });
    LinuxDiskSpace disk;
    DiskSampler sampler(disk, '/', ",");
    const auto rootInputs = tickInputs(g_rootRows);
    const double diskAllocs =
        allocationsPerTick([&] { benchmark::DoNotOptimize(sampler.tick(rootInputs)); });
    double mixedAllocs = 0;
    if (g_haveMixed) {
        LinuxDiskSpace mixedDisk;
        DiskSampler mixedSampler(mixedDisk, '/', ",");
        const auto mixedInputs = tickInputs(g_mixedRows);
        mixedAllocs =
            allocationsPerTick([&] { benchmark::DoNotOptimize(mixedSampler.tick(mixedInputs)); });
    }
    // Spaced ticks, so that the mount table's poll runs in each of them.
    LinuxDiskSpace spacedDisk;
    DiskSampler spacedSampler(spacedDisk, '/', ",");
    const double spacedAllocs = allocationsPerTick(
        [&] {
            std::this_thread::sleep_for(kTickSpacing);
            benchmark::DoNotOptimize(spacedSampler.tick(rootInputs));
        },
        10);
    // Ticks 3 s apart on the samplers' clock, once each row's ring is full.
    DiskSampler ringSampler(disk, '/', ",");
    FillEstimate::Clock::time_point ringNow{std::chrono::hours(1)};
    const auto ringTick = [&] {
        ringNow += std::chrono::seconds(3);
        benchmark::DoNotOptimize(ringSampler.tickAt(rootInputs, ringNow));
    };
    for (std::size_t i = 0; i <= FillEstimate::kCapacity; ++i) {
        ringTick();
    }
    const double ringAllocs = allocationsPerTick(ringTick);
    QueryPool pool(linuxDisks());
    DiskSampler pooledSampler(pool, '/', ",");
    const double pooledAllocs =
        allocationsPerTick([&] { benchmark::DoNotOptimize(pooledSampler.tick(rootInputs)); });
    const double pooledSpacedAllocs = allocationsPerTick(
        [&] {
            std::this_thread::sleep_for(kTickSpacing);
            benchmark::DoNotOptimize(pooledSampler.tick(rootInputs));
        },
        10);
    LinuxDriveCatalog catalog;
    catalog.entries();
    const double watchAllocs =
        allocationsPerTick([&] { benchmark::DoNotOptimize(catalog.changed()); });

    std::printf("\n%-40s %12s %8s\n", "heap allocations per tick, after the first", "allocs",
                "target");
    const auto line = [](const char* what, double n) {
        std::printf("%-40s %12.3f %8s\n", what, n, n == 0 ? "0 ok" : "0 MISS");
    };
    line("memory tick", memoryAllocs);
    line("disk tick \"/\" x4", diskAllocs);
    if (g_haveMixed) {
        line("disk tick mixed", mixedAllocs);
    }
    line("disk tick 105 ms apart (polls the table)", spacedAllocs);
    line("disk tick, full rings", ringAllocs);
    line("pooled disk tick \"/\" x4", pooledAllocs);
    line("pooled disk tick 105 ms apart", pooledSpacedAllocs);
    line("drive watch check", watchAllocs);
    if (g_haveMixed) {
        std::printf("\nmixed rows: %s, %s, %s, %s\n", g_mixedRows[0].c_str(),
                    g_mixedRows[1].c_str(), g_mixedRows[2].c_str(), g_mixedRows[3].c_str());
    } else {
        std::printf("\nno other drive than \"/\" here: the mixed rows were left out\n");
    }
}

void registerAll() {
    benchmark::RegisterBenchmark("MemoryTick", BM_MemoryTick);
    benchmark::RegisterBenchmark("MemoryFloor/OpenReadClose", BM_MemoryFloorOpenReadClose);
    benchmark::RegisterBenchmark("MemoryFloor/PreadKeptOpen", BM_MemoryFloorKeptOpenPread);
    benchmark::RegisterBenchmark("MemoryPart/Parse", BM_MemoryPartParse);

    benchmark::RegisterBenchmark("DiskTick/root", diskTick, &g_rootRows);
    benchmark::RegisterBenchmark("DiskFloor/root", diskFloor, &g_rootRows);
    if (g_haveMixed) {
        benchmark::RegisterBenchmark("DiskTick/mixed", diskTick, &g_mixedRows);
        benchmark::RegisterBenchmark("DiskFloor/mixed", diskFloor, &g_mixedRows);
    }
    benchmark::RegisterBenchmark("DiskTick/spaced", diskTickSpaced)
        ->UseManualTime()
        ->Iterations(kSpacedTicks)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("DiskFloor/spaced", diskFloorSpaced)
        ->UseManualTime()
        ->Iterations(kSpacedTicks)
        ->Repetitions(3);

    benchmark::RegisterBenchmark("DiskTick/fullRings", diskTickFullRings);
    benchmark::RegisterBenchmark("FillEstimate/steady4", fillEstimatesSteady);
    benchmark::RegisterBenchmark("FillEstimate/changed4", fillEstimatesChanged);

    benchmark::RegisterBenchmark("DiskTickPooled/root", diskTickPooled, &g_rootRows)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    if (g_haveMixed) {
        benchmark::RegisterBenchmark("DiskTickPooled/mixed", diskTickPooled, &g_mixedRows)
            ->MeasureProcessCPUTime()
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("DiskTickPooled/spaced", diskTickPooledSpaced)
        ->UseManualTime()
        ->Iterations(kSpacedTicks)
        ->Repetitions(3);
    benchmark::RegisterBenchmark("RefreshDriveRowsPooled/root", refreshDriveRowsPooled, &g_rootRows)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("RefreshDriveRows/root", refreshDriveRows, &g_rootRows);
    benchmark::RegisterBenchmark("ExporterAnswer/300fs", BM_ExporterAnswer300);
    benchmark::RegisterBenchmark("ExporterFloor/lines", BM_ExporterFloorLines);
    if (g_haveMixed) {
        benchmark::RegisterBenchmark("RefreshDriveRows/mixed", refreshDriveRows, &g_mixedRows);
    }

    benchmark::RegisterBenchmark("SettingsLoad", BM_SettingsLoad);
    benchmark::RegisterBenchmark("SettingsSave", BM_SettingsSave);
    benchmark::RegisterBenchmark("SettingsFloor/Read510", BM_SettingsFloorRead);
    benchmark::RegisterBenchmark("SettingsFloor/Write420", BM_SettingsFloorWrite);

    benchmark::RegisterBenchmark("CatalogRead", BM_CatalogRead);
    benchmark::RegisterBenchmark("CatalogReadPooled", BM_CatalogReadPooled)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
    benchmark::RegisterBenchmark("CatalogFloor/ReadMountinfo", BM_CatalogFloorRead);
    benchmark::RegisterBenchmark("DriveWatch", BM_DriveWatch);
    benchmark::RegisterBenchmark("DriveWatchFloor/Poll", BM_DriveWatchFloorPoll);
}

// Compares only the beginning of each argument, so "--benchmark_repetitions=3" is found by the
// bare flag name whatever its value. Index 0, the program's name, is skipped.
bool hasFlag(int argc, char** argv, const char* prefix) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Defaults that make the ratios steady: repetitions in random order, medians reported.
    std::vector<char*> args(argv, argv + argc);
    // These are named strings because args holds bare char pointers into them; they must outlive
    // the call to Initialize, and a literal could not be passed as a writable char pointer.
    std::string reps = "--benchmark_repetitions=5";
    // Mixing the repetitions of different benchmarks spreads a slow spell of the machine over core
    // and floor alike, instead of letting it fall on one side of a ratio.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    std::string minTime = "--benchmark_min_time=0.2";
    // A default is added only if the user has not given the flag, so the command line wins.
    if (!hasFlag(argc, argv, "--benchmark_repetitions")) {
        args.push_back(reps.data());
    }
    if (!hasFlag(argc, argv, "--benchmark_enable_random_interleaving")) {
        args.push_back(interleave.data());
    }
    if (!hasFlag(argc, argv, "--benchmark_report_aggregates_only")) {
        args.push_back(aggregates.data());
    }
    if (!hasFlag(argc, argv, "--benchmark_min_time")) {
        args.push_back(minTime.data());
    }
    // Counted before the closing null is added, so that count and array have the same form as argc
    // and argv, where argv[argc] is null.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    // Initialize takes out the flags it knows and lowers count, so what remains is unknown.
    // Leaving here comes before the temporary directory is made, so there is nothing to clean up.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }

    // The settings file and the mixed rows must both be ready before the benchmarks run, and the
    // rows even before registration.
    makeSettingsFile();
    findMixedRows();
    registerAll();

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Runs after the benchmarks because it needs their collected medians; its allocation counts
    // come from further ticks that it makes itself.
    printSummary(reporter.figures());
    benchmark::Shutdown();

    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, and the result is
    // ignored. The exit status is 0 here whatever the summary printed, so a MISS shows in the text
    // only.
    std::filesystem::remove_all(g_settingsDir, ignored);
    return 0;
}
