#include "sampling/query_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace vistrel {

namespace {

// A worker held this long by one query lets the next round start another worker.
constexpr std::chrono::milliseconds kSlowQuery{5};
// Workers kept waiting for queries; one more that comes back from a stuck query ends.
constexpr int kIdleWorkers = 2;
// Paths remembered at most; beyond that a round's path goes without a query. (A machine with
// hundreds of mounts under /media is looked at whole.)
constexpr std::size_t kMaxSlots = 1024;

enum class Kind : std::uint8_t { Space, Look };
enum class State : std::uint8_t { Free, Idle, Queued, Running };

// One path: the one query queued or running for it, and its last answers. A row's query and
// the catalog's look at the same path share that query: whichever runs, its answer serves
// both, so a slow share is not asked twice and neither waits behind the other.
struct Slot {
    std::string path;
    State state = State::Free;
    Kind kind = Kind::Space;              // what the query runs: a look also reads the space
    bool heldByLook = false;              // running for the catalog alone
    std::uint64_t spaceAsked = 0;         // the round that wants its space answer, 0 if none
    std::uint64_t lookAsked = 0;          // the round that wants its look, 0 if none
    std::uint64_t order = 0;              // queue order
    std::uint64_t lastUse = 0;            // the last round that asked for this path
    QueryPool::Clock::time_point started; // queued, on the bound's clock
    QueryPool::Clock::time_point running; // taken by a worker, on the steady clock
    DriveLookFn lookFn;

    bool spaceKnown = false;
    bool spaceOk = false;
    DiskFigures figures;
    bool lookFresh = false; // a look answer that no catalog read has taken yet
    DriveLook look;

    bool outstanding() const { return state == State::Queued || state == State::Running; }
};

// What a worker runs, copied out of its slot so that it runs without the lock.
struct Job {
    Kind kind = Kind::Space;
    std::string path;
    DriveLookFn lookFn; // for a look
};

// What the query gave: a space query's figures, or a look (which may read the space too).
struct Outcome {
    bool ok = false; // a space query answered
    DiskFigures figures;
    DriveLook look;
};

} // namespace

struct QueryPool::Shared : std::enable_shared_from_this<QueryPool::Shared> {
    std::mutex mutex;
    std::condition_variable work; // a query was queued, or the pool is going
    std::condition_variable done; // a query answered
    std::deque<Slot> slots;       // never shrinks, so a worker's slot stays where it is
    SourceFactory makeSource;
    Options options;
    int workers = 0;
    int started = 0;
    int idle = 0;
    int lookWorkers = 0; // running a look that no row asked for
    bool stopping = false;
    std::uint64_t round = 0;
    std::uint64_t order = 0;

    Clock::time_point now() const { return options.now ? options.now() : Clock::now(); }
    // A query waiting for a worker that may take it: a look for the catalog alone waits
    // while looks hold their share of the workers, so that dead mounts no row watches never
    // take the workers the rows need.
    bool runnable(const Slot& slot) const;
    bool anyRunnable() const;
    Slot* oldestRunnable();
    Slot* slotFor(const std::string& path);
    void queue(Slot& slot);
    // A worker takes the oldest runnable query: its slot runs, `job` says what to run.
    Slot& take(Job& job);
    // Keeps what the query of `slot` gave, as its row's and the catalog's answers; queues the
    // row's query again where a look read no space.
    void record(Slot& slot, Kind kind, Outcome& outcome);
    // Whether an idle worker should be woken for the queued queries; starts one more where
    // every worker is held by a slow query. The caller wakes it after unlocking, so that the
    // worker does not wake only to wait for the lock.
    bool startWorkerIfHeld();
    void waitFor(std::unique_lock<std::mutex>& lock, Kind kind, std::uint64_t forRound);
};

namespace {

// Runs a job without the lock. The worker's own source is made at its first space query.
Outcome run(const Job& job, const QueryPool::SourceFactory& makeSource,
            std::unique_ptr<DiskSpaceSource>& source) {
    Outcome outcome;
    try {
        if (job.kind == Kind::Space) {
            if (!source) {
                source = makeSource();
            }
            outcome.ok = source && source->query(job.path, outcome.figures);
        } else {
            job.lookFn(job.path, outcome.look);
        }
    } catch (...) {
        outcome.ok = false; // a query that throws answers as a failed one
    }
    return outcome;
}

void workerMain(std::shared_ptr<QueryPool::Shared> shared) {
    QueryPool::Shared& s = *shared;
    std::unique_ptr<DiskSpaceSource> source;
    Job job;
    job.path.reserve(256);
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.work.wait(lock, [&] { return s.stopping || s.anyRunnable(); });
        if (s.stopping) {
            break;
        }
        Slot& slot = s.take(job);
        lock.unlock();
        Outcome outcome = run(job, s.makeSource, source);
        lock.lock();
        s.record(slot, job.kind, outcome);
        // A round waits for all of its queries: wake it when none is left waiting for a
        // worker, not after each one (a tick's four queries then cost one wake-up).
        if (!s.anyRunnable()) {
            lock.unlock();
            s.done.notify_all();
            lock.lock();
        }
        // Back from a stuck query while two others are idle: two idle workers are enough. (Two,
        // not one: with one share that is merely slow, the two that serve it and the rest
        // stay, rather than one more starting and one ending on every tick.)
        if (s.stopping || (s.idle > kIdleWorkers && !s.anyRunnable())) {
            break;
        }
    }
    --s.idle;
    --s.workers;
}

} // namespace

bool QueryPool::Shared::runnable(const Slot& slot) const {
    return slot.state == State::Queued &&
           (slot.spaceAsked != 0 || lookWorkers < options.maxLookWorkers);
}

bool QueryPool::Shared::anyRunnable() const {
    return std::any_of(slots.begin(), slots.end(),
                       [this](const Slot& slot) { return runnable(slot); });
}

Slot* QueryPool::Shared::oldestRunnable() {
    Slot* oldest = nullptr;
    for (Slot& slot : slots) {
        if (runnable(slot) && (oldest == nullptr || slot.order < oldest->order)) {
            oldest = &slot;
        }
    }
    return oldest;
}

Slot* QueryPool::Shared::slotFor(const std::string& path) {
    Slot* oldest = nullptr;
    for (Slot& slot : slots) {
        if (slot.state != State::Free && slot.path == path) {
            slot.lastUse = round;
            return &slot;
        }
        // Once all slots are taken, the path asked for least lately gives its slot to a new
        // one; one with a query out keeps it, so does one this round asked for, and so does a
        // late look's answer that the next catalog read is to take.
        if (slot.outstanding() || slot.lastUse == round || slot.lookFresh) {
            continue;
        }
        if (oldest == nullptr || slot.lastUse < oldest->lastUse) {
            oldest = &slot;
        }
    }
    Slot* reusable = nullptr;
    if (slots.size() < kMaxSlots) {
        reusable = &slots.emplace_back();
    } else if (oldest != nullptr) {
        reusable = oldest;
    } else {
        return nullptr;
    }
    *reusable = Slot{};
    reusable->path.reserve(256);
    reusable->path.assign(path);
    reusable->state = State::Idle;
    reusable->lastUse = round;
    return reusable;
}

void QueryPool::Shared::queue(Slot& slot) {
    slot.state = State::Queued;
    slot.order = ++order;
    slot.started = now();
}

Slot& QueryPool::Shared::take(Job& job) {
    Slot& slot = *oldestRunnable();
    slot.state = State::Running;
    slot.running = QueryPool::Clock::now();
    slot.kind = slot.lookAsked != 0 ? Kind::Look : Kind::Space;
    slot.heldByLook = slot.spaceAsked == 0;
    lookWorkers += slot.heldByLook ? 1 : 0;
    --idle;
    job.kind = slot.kind;
    job.path.assign(slot.path);
    if (job.kind == Kind::Look) {
        job.lookFn = slot.lookFn;
    }
    return slot;
}

void QueryPool::Shared::record(Slot& slot, Kind kind, Outcome& outcome) {
    lookWorkers -= slot.heldByLook ? 1 : 0;
    slot.heldByLook = false;
    slot.state = State::Idle;
    bool ok = outcome.ok;
    DiskFigures figures = outcome.figures;
    DriveLook& look = outcome.look;
    if (kind == Kind::Look && look.figures) {
        ok = true;
        figures = *look.figures;
    }
    if (kind == Kind::Space || look.figures) {
        slot.spaceKnown = true;
        slot.spaceOk = ok;
        if (ok) {
            slot.figures = figures;
        }
        slot.spaceAsked = 0;
    }
    if (kind == Kind::Look) {
        slot.look = std::move(look);
    } else if (slot.lookAsked != 0) {
        // The catalog asked while the row's query ran: its answer is the look.
        slot.look = DriveLook{};
        slot.look.totalBytes = ok ? figures.totalBytes : 0;
        if (ok) {
            slot.look.figures = figures;
        }
    }
    if (slot.lookAsked != 0) {
        slot.lookFresh = true;
        slot.lookAsked = 0;
    }
    if (slot.spaceAsked != 0) {
        // A look that read no space (it failed, or the host's look reads none): the row's
        // query runs on its own, at once.
        queue(slot);
    }
    ++idle;
}

bool QueryPool::Shared::startWorkerIfHeld() {
    if (!anyRunnable()) {
        return false;
    }
    if (idle > 0) {
        return true;
    }
    const Clock::time_point heldSince = Clock::now() - kSlowQuery;
    for (const Slot& slot : slots) {
        if (slot.state == State::Running && slot.running > heldSince) {
            return false; // a worker is busy with a query that may well answer in a moment
        }
    }
    if (workers >= options.maxWorkers) {
        return false;
    }
    try {
        std::thread(workerMain, shared_from_this()).detach();
    } catch (const std::system_error&) {
        return false; // no thread now: the queries wait for a worker that comes back
    }
    ++workers;
    ++started;
    ++idle;
    return false; // it looks at the queue as it starts
}

void QueryPool::Shared::waitFor(std::unique_lock<std::mutex>& lock, Kind kind,
                                std::uint64_t forRound) {
    const Clock::time_point deadline = Clock::now() + options.wait;
    for (;;) {
        const bool allAnswered = std::none_of(slots.begin(), slots.end(), [&](const Slot& slot) {
            return slot.outstanding() &&
                   (kind == Kind::Space ? slot.spaceAsked : slot.lookAsked) == forRound;
        });
        const Clock::time_point realNow = Clock::now();
        if (allAnswered || realNow >= deadline) {
            break;
        }
        if (startWorkerIfHeld()) {
            work.notify_all();
        }
        done.wait_until(lock, std::min(deadline, realNow + kSlowQuery));
    }
}

QueryPool::QueryPool(SourceFactory makeSource) : QueryPool(std::move(makeSource), Options{}) {}

QueryPool::QueryPool(SourceFactory makeSource, Options options)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->makeSource = std::move(makeSource);
    m_shared->options = std::move(options);
}

QueryPool::~QueryPool() {
    // Idle workers end now; one stuck in a query ends when it comes back, if ever. None is
    // joined, so a dead share cannot hold up the end of the program.
    std::lock_guard lock(m_shared->mutex);
    m_shared->stopping = true;
    m_shared->work.notify_all();
}

void QueryPool::setBound(std::chrono::milliseconds bound) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->options.bound = bound;
}

void QueryPool::answer(std::span<const std::string> rootPaths, std::span<DiskAnswer> out) {
    Shared& s = *m_shared;
    std::unique_lock lock(s.mutex);
    const std::uint64_t round = ++s.round;
    const std::size_t count = std::min(rootPaths.size(), out.size());
    for (std::size_t i = 0; i < count; ++i) {
        Slot* slot = s.slotFor(rootPaths[i]);
        if (slot == nullptr) {
            continue;
        }
        if (!slot->outstanding()) {
            slot->spaceAsked = round;
            s.queue(*slot);
        } else if (slot->spaceAsked == 0) {
            slot->spaceAsked = round; // the catalog's look at it serves this round too
        }
    }
    if (s.startWorkerIfHeld()) {
        lock.unlock();
        s.work.notify_all();
        lock.lock();
    }
    s.waitFor(lock, Kind::Space, round);

    const Clock::time_point now = s.now();
    for (std::size_t i = 0; i < count; ++i) {
        DiskAnswer& answer = out[i];
        Slot* slot = s.slotFor(rootPaths[i]);
        if (slot == nullptr || (slot->outstanding() && now - slot->started >= s.options.bound)) {
            answer.state = DiskAnswerState::NotResponding;
        } else if (!slot->spaceKnown) {
            answer.state = DiskAnswerState::Pending;
        } else {
            // This round's answer, or while the query is still out, the one before it.
            answer.state = slot->spaceOk ? DiskAnswerState::Answered : DiskAnswerState::Failed;
            answer.figures = slot->figures;
        }
    }
}

void QueryPool::lookAll(const DriveLookFn& look, const std::vector<std::string>& rootPaths,
                        std::vector<std::optional<DriveLook>>& answers) {
    Shared& s = *m_shared;
    answers.assign(rootPaths.size(), std::nullopt);
    m_lateLooks.clear();
    std::unique_lock lock(s.mutex);
    const std::uint64_t round = ++s.round;
    for (const std::string& path : rootPaths) {
        Slot* slot = s.slotFor(path);
        if (slot == nullptr || slot->lookFresh) {
            continue; // none to be had, or a late answer that this read takes
        }
        if (slot->lookAsked == 0) {
            slot->lookAsked = round;
            slot->lookFn = look;
        }
        if (!slot->outstanding()) {
            s.queue(*slot);
        }
    }
    if (s.startWorkerIfHeld()) {
        lock.unlock();
        s.work.notify_all();
        lock.lock();
    }
    s.waitFor(lock, Kind::Look, round);

    for (std::size_t i = 0; i < rootPaths.size(); ++i) {
        Slot* slot = s.slotFor(rootPaths[i]);
        if (slot == nullptr) {
            continue;
        }
        if (slot->lookFresh) {
            answers[i] = slot->look;
            slot->lookFresh = false;
        } else {
            m_lateLooks.push_back(rootPaths[i]);
        }
    }
}

bool QueryPool::lateLooksAnswered() const {
    Shared& s = *m_shared;
    std::lock_guard lock(s.mutex);
    // Once per answer: the read that follows takes the answer rather than looking again.
    return std::any_of(m_lateLooks.begin(), m_lateLooks.end(), [&](const std::string& path) {
        return std::any_of(s.slots.begin(), s.slots.end(), [&](const Slot& slot) {
            return slot.state != State::Free && slot.path == path && slot.lookFresh;
        });
    });
}

int QueryPool::workers() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->workers;
}

int QueryPool::workersStarted() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->started;
}

} // namespace vistrel
