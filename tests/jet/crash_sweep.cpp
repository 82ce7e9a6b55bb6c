#include "crash_sweep.h"

#include <algorithm>
#include <random>

#include "jet/builder.h"
#include "platform/fake/fake_platform.h"

namespace crashsweep {

namespace {

const std::string kPath = "C:\\Program Files\\Tavimo06\\Variables.dor";
const std::string kPassword = "tv5q06";
constexpr std::size_t kSector = 512;

using Kind = fake::FileChange::Kind;

jet::Bytes settingsFile(jet::Version version, const std::vector<std::pair<std::string, std::optional<std::string>>>& columns) {
    jet::SettingsDatabaseOptions options;
    options.version = version;
    options.password = kPassword;
    options.creationDate = 39000.5;
    if (!columns.empty()) options.columns.clear();
    for (const auto& [definition, value] : columns) {
        options.columns.push_back(jet::parseSettingsColumn(definition));
        options.columns.back().value = value;
        options.columns.back().storedOutside = options.columns.back().type == jet::ColumnType::Memo;
    }
    return jet::createSettingsDatabase(options);
}

// The fake machine holding `disk`, with one fault plan for the file and its journal (one disk).
struct Machine {
    fake::FakePlatform files;
    std::shared_ptr<fake::FaultPlan> plan = std::make_shared<fake::FaultPlan>();

    explicit Machine(const Disk& disk) {
        files.addFile(kPath, disk.file);
        if (disk.journal) files.addFile(jet::journalPathFor(kPath), *disk.journal);
        files.setFaults(kPath, plan);
        files.setFaults(jet::journalPathFor(kPath), plan);
    }
    Disk disk() {
        Disk d{files.fileBytes(kPath), std::nullopt};
        if (files.exists(jet::journalPathFor(kPath))) d.journal = files.fileBytes(jet::journalPathFor(kPath));
        return d;
    }
};

std::map<std::string, std::string> recordOf(jet::Database& db) {
    const jet::TableDef t = db.table("Variables");
    auto row = db.firstRow(t);
    std::map<std::string, std::string> values;
    if (!row) return values;
    for (const auto& c : t.columns) values[c.name] = db.value(t, *row, c).value_or("<NULL>");
    return values;
}

std::map<std::string, std::string> recordOf(const jet::Bytes& file) {
    fake::MemoryFile memory(file);
    jet::Database db(memory, kPath, kPassword);
    return recordOf(db);
}

// Runs the commit on `start` with every change from the nth on failing (0: none), the nth write
// storing its first `keep` bytes.
// Runs the commit on the machine with the faults its plan has armed.
void runCommit(Machine& m, const Commit& c) {
    try {
        jet::WritableFile w = jet::openForWriting(m.files, kPath);
        jet::Database db(*w.file, kPath, kPassword, w.journal.get());
        const jet::TableDef t = db.table("Variables");
        auto row = db.firstRow(t);
        db.update(t, *row, c.changes);
    } catch (const platform::Error&) {
        // What a stopped commit reports is not what this looks at: the disk is.
    }
}

Disk interrupted(const Commit& c, const Disk& start, int stop, std::size_t keep, bool record = false,
                 std::vector<fake::FileChange>* changes = nullptr) {
    Machine m(start);
    if (record) m.plan->recordChanges();
    if (stop) m.plan->stopFrom(stop, keep);
    runCommit(m, c);
    if (changes) *changes = m.plan->changes;
    return m.disk();
}

// Settling the journal on `crashed`, every change from its nth on failing, the nth write storing
// its first `keep` bytes.
Disk settlingStopped(const Disk& crashed, int stop, std::size_t keep, std::vector<fake::FileChange>* changes = nullptr) {
    Machine m(crashed);
    if (changes) m.plan->recordChanges();
    if (stop) m.plan->stopFrom(stop, keep);
    try {
        jet::openForWriting(m.files, kPath);
    } catch (const platform::Error&) {
    }
    if (changes) *changes = m.plan->changes;
    return m.disk();
}

// Opens the file again for writing, as the next run does (settling the journal), and reads the record.
Outcome reopened(const Expected& expected, const Disk& crashed, Point point) {
    Outcome o;
    o.point = std::move(point);
    o.crashed = crashed;
    Machine m(crashed);
    try {
        jet::WritableFile w = jet::openForWriting(m.files, kPath);
        o.finding = w.settled.finding;
        jet::Database db(*w.file, kPath, kPassword, w.journal.get());
        o.record = recordOf(db);
    } catch (const std::exception& e) {
        o.error = e.what();
    }
    o.journalGone = !m.files.exists(jet::journalPathFor(kPath));
    o.settled = m.files.fileBytes(kPath);
    const auto at = std::find(expected.files.begin(), expected.files.end(), o.settled);
    o.fileState = at == expected.files.end() ? -1 : static_cast<int>(at - expected.files.begin());
    return o;
}

// The pending items a sweep keeps: every subset of up to `every` items; of more, none, all and
// `sample` drawn at random.
std::vector<std::vector<bool>> subsets(std::size_t n, std::size_t every, int sample, std::mt19937& random) {
    std::vector<std::vector<bool>> out;
    if (n <= every) {
        for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
            std::vector<bool> kept(n);
            for (std::size_t k = 0; k < n; ++k) kept[k] = (mask >> k) & 1u;
            out.push_back(std::move(kept));
        }
        return out;
    }
    out.emplace_back(n, false);
    out.emplace_back(n, true);
    std::bernoulli_distribution coin(0.5);
    for (int i = 0; i < sample; ++i) {
        std::vector<bool> kept(n);
        for (std::size_t k = 0; k < n; ++k) kept[k] = coin(random);
        out.push_back(std::move(kept));
    }
    return out;
}

std::string list(const std::vector<std::size_t>& numbers) {
    std::string s;
    for (std::size_t n : numbers) s += (s.empty() ? "" : ",") + std::to_string(n);
    return s;
}

// Where a write of `to` over `from` may be cut short: at each sector boundary, and inside each
// sector where the two differ, just after its first differing byte and at its last, so that two
// cuts in one sector leave it old, new, then old again.
std::vector<std::size_t> cutsOf(const jet::Bytes& from, const jet::Bytes& to) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < to.size(); at += kSector) {
        if (at > 0) cuts.push_back(at);
        std::optional<std::size_t> first, last;
        for (std::size_t i = at; i < std::min(at + kSector, to.size()); ++i)
            if (from[i] != to[i]) {
                if (!first) first = i;
                last = i;
            }
        if (!first) continue;
        if (*first + 1 < *last) cuts.push_back(*first + 1);
        cuts.push_back(*last);
    }
    return cuts;
}

// How often the sweep keeps every subset, and how many it draws otherwise: at a stop of the
// commit (a page write's sectors, 4 or 8, are all tried), and at a stop of settling.
constexpr std::size_t kEveryAtACommitStop = 8;
constexpr int kSampleAtACommitStop = 64;
constexpr std::size_t kEveryAtASettlingStop = 2;
constexpr int kSampleAtASettlingStop = 3;
constexpr int kSampleAfterAPutBack = 8;

}  // namespace

std::vector<Commit> commits() {
    const std::string a(230, 'a'), b(230, 'b'), c(230, 'c');
    std::vector<Commit> out;
    for (jet::Version v : {jet::Version::Jet3, jet::Version::Jet4}) {
        out.push_back({"Text page, row grows (first hand-off)", v, settingsFile(v, {}),
                       {{"CDPath", "C:\\Program Files\\Tavimo06\\English\\"}, {"Practicetype", "En"}, {"TermSelected", "0"},
                        {"LevelSelected", "5"}, {"HDPath", "C:\\Program Files\\Tavimo06\\"}, {"WinSys", "C:\\WINDOWS\\system32"}}});
        // Values as long as the ones before: the row keeps its length and spans several sectors,
        // so that a mix of its sectors is a valid row of old and new values.
        out.push_back({"Text page, same lengths", v,
                       settingsFile(v, {{"CDPath:Text(255)", "E:\\" + a}, {"Practicetype:Text(50)", "Ma"},
                                        {"HDPath:Text(255)", "C:\\" + b}, {"WinSys:Text(255)", c}}),
                       {{"CDPath", "E:\\" + std::string(230, 'x')}, {"Practicetype", "Sc"},
                        {"HDPath", "C:\\" + std::string(230, 'y')}, {"WinSys", std::string(230, 'z')}}});
        out.push_back({"typed columns", v,
                       settingsFile(v, {{"ID:AutoNumber", std::nullopt}, {"CDPath:Text(255)", "D:\\"}, {"TermSelected:Integer", "1"},
                                        {"LevelSelected:Byte", "4"}, {"CDDriveSpecified:YesNo", "0"},
                                        {"Installed:DateTime", "2006-09-04 08:30:00"}, {"Fee:Currency", "1.5"}}),
                       {{"CDPath", "E:\\Science\\"}, {"TermSelected", "2"}, {"LevelSelected", "5"}, {"CDDriveSpecified", "1"},
                        {"Installed", "2007-01-02 03:04:05"}, {"Fee", "-12.3456"}}});
        out.push_back({"Memo back into the row, then its long-value rows freed", v,
                       settingsFile(v, {{"CDPath:Text(255)", "D:\\"}, {"Notes:Memo", std::string(600, 'L') + " end"},
                                        {"TermSelected:Integer", "4"}}),
                       {{"Notes", "short now"}, {"TermSelected", "2"}}});
    }
    return out;
}

std::vector<fake::FileChange> changesOf(const Commit& commit) {
    std::vector<fake::FileChange> changes;
    interrupted(commit, {commit.before, std::nullopt}, 0, 0, true, &changes);
    return changes;
}

Expected expectedOf(const Commit& commit) {
    Expected e;
    e.files.push_back(commit.before);
    // A later commit of the same edit begins by creating its journal: stopped there, the earlier
    // ones are complete.
    const auto changes = changesOf(commit);
    for (std::size_t n = 1; n < changes.size(); ++n)
        if (changes[n].kind == Kind::Create) e.files.push_back(interrupted(commit, {commit.before, std::nullopt}, static_cast<int>(n + 1), 0).file);
    e.files.push_back(interrupted(commit, {commit.before, std::nullopt}, 0, 0).file);
    e.oldRecord = recordOf(commit.before);
    e.newRecord = recordOf(e.files.back());
    return e;
}

std::string describe(const fake::FileChange& change, std::size_t pageSize) {
    const bool journal = change.path != kPath;
    switch (change.kind) {
        case Kind::Create: return "create the journal";
        case Kind::Write:
            return journal ? "write the journal" : "write page " + std::to_string(change.offset / pageSize);
        case Kind::Flush: return journal ? "flush the journal (and its folder)" : "flush the file";
        case Kind::Remove: return "remove the journal";
        case Kind::FlushFolder: return "flush the folder";
    }
    return "";
}

PowerCut::PowerCut(const Disk& start, const std::vector<fake::FileChange>& changes, std::size_t done, std::size_t pageSize)
    : pageSize_(pageSize), durable_{start.file, start.journal} {
    Files now = durable_;
    for (std::size_t i = 0; i < done; ++i) {
        const fake::FileChange& c = changes[i];
        const bool journal = c.path != kPath;
        auto durable = [&](auto which) {
            // In the order made, out of the pending items.
            std::vector<Item> still;
            for (Item& item : items_) {
                if (which(item))
                    apply(durable_, item);
                else
                    still.push_back(std::move(item));
            }
            items_ = std::move(still);
        };
        switch (c.kind) {
            case Kind::Write: {
                apply(now, {Kind::Write, journal, static_cast<std::size_t>(c.offset), c.bytes});
                const jet::Bytes& bytes = journal ? *now.journal : now.file;
                for (std::size_t at = c.offset / kSector * kSector; at < c.offset + c.bytes.size(); at += kSector) {
                    const std::size_t n = std::min(kSector, bytes.size() - at);
                    items_.push_back({Kind::Write, journal, at,
                                      jet::Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n))});
                }
                break;
            }
            case Kind::Flush:
                durable([&](const Item& item) { return item.journal == journal && item.kind != Kind::Remove; });
                break;
            case Kind::FlushFolder:
                durable([](const Item& item) { return item.kind != Kind::Write; });
                break;
            case Kind::Create:
            case Kind::Remove:
                apply(now, {c.kind, journal, 0, {}});
                items_.push_back({c.kind, journal, 0, {}});
                break;
        }
    }
}

void PowerCut::apply(Files& files, const Item& item) {
    switch (item.kind) {
        case Kind::Create: files.journal = jet::Bytes(); return;
        case Kind::Remove: files.journal.reset(); return;
        case Kind::Write: {
            if (item.journal && !files.journal) return;  // a sector of a file whose creation was lost
            jet::Bytes& bytes = item.journal ? *files.journal : files.file;
            if (bytes.size() < item.at + item.bytes.size()) bytes.resize(item.at + item.bytes.size());  // zeros in any gap
            std::copy(item.bytes.begin(), item.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(item.at));
            return;
        }
        default: return;
    }
}

Disk PowerCut::keeping(const std::vector<bool>& kept) const {
    Files files = durable_;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (kept[i]) apply(files, items_[i]);
    return {std::move(files.file), std::move(files.journal)};
}

std::string PowerCut::describe(const std::vector<bool>& kept) const {
    const std::size_t n = items_.size();
    const std::size_t count = static_cast<std::size_t>(std::count(kept.begin(), kept.end(), true));
    if (n == 0) return "power cut: nothing pending";
    if (count == n) return "power cut: all " + std::to_string(n) + " pending kept";
    if (count == 0) return "power cut: none of " + std::to_string(n) + " pending kept";
    std::map<std::string, std::vector<std::size_t>> sectors;  // by file and page
    std::vector<std::string> others;
    for (std::size_t i = 0; i < n; ++i) {
        if (!kept[i]) continue;
        const Item& item = items_[i];
        if (item.kind == Kind::Create) others.push_back("create the journal");
        if (item.kind == Kind::Remove) others.push_back("remove the journal");
        if (item.kind != Kind::Write) continue;
        if (item.journal)
            sectors["journal"].push_back(item.at / kSector);
        else
            sectors["page " + std::to_string(item.at / pageSize_)].push_back(item.at % pageSize_ / kSector);
    }
    std::string s = "power cut: kept";
    std::string sep = " ";
    for (const std::string& o : others) s += sep + o, sep = "; ";
    for (const auto& [where, numbers] : sectors) s += sep + where + " sectors " + list(numbers), sep = "; ";
    return s + " (of " + std::to_string(n) + " pending)";
}

void sweep(const Commit& commit, const std::function<void(const Outcome&)>& seen) {
    const Expected expected = expectedOf(commit);
    const auto changes = changesOf(commit);
    const std::size_t pageSize = jet::layoutFor(commit.version).pageSize;
    const Disk start{commit.before, std::nullopt};
    const int count = static_cast<int>(changes.size());
    // A fixed seed per kind of commit: the same sample on every run.
    std::mt19937 random(static_cast<std::uint32_t>(std::hash<std::string>{}(commit.kind)) + static_cast<std::uint32_t>(commit.version));

    // Settling a page our writes tore, interrupted by a power cut before each of its changes in
    // turn (after the first), then done again.
    auto settleStops = [&](const Outcome& first) {
        if (first.finding != jet::Settlement::Finding::Torn) return;
        std::vector<fake::FileChange> settling;
        settlingStopped(first.crashed, 0, 0, &settling);
        for (std::size_t m = 1; m <= settling.size(); ++m) {
            const PowerCut cut(first.crashed, settling, m, pageSize);
            if (m == settling.size() && cut.pending() == 0) break;  // settling ended: as the outcome itself
            Point p = first.point;
            p.settleStop = static_cast<int>(m + 1);
            for (const auto& kept : subsets(cut.pending(), kEveryAtASettlingStop, kSampleAtASettlingStop, random)) {
                p.settleHow = (m < settling.size() ? "before " + describe(settling[m], pageSize) : std::string("after its end")) + ", " +
                              cut.describe(kept);
                seen(reopened(expected, cut.keeping(kept), p));
            }
        }
    };
    auto tryPoint = [&](const Disk& crashed, Point p, bool settleToo = true) {
        Outcome o = reopened(expected, crashed, std::move(p));
        seen(o);
        if (settleToo) settleStops(o);
    };

    // A stop before each change, and after the last: what a power cut leaves there.
    for (int n = 1; n <= count + 1; ++n) {
        const std::string what = n <= count ? describe(changes[static_cast<std::size_t>(n - 1)], pageSize) : "the commit ran to its end";
        const PowerCut cut(start, changes, static_cast<std::size_t>(n - 1), pageSize);
        for (const auto& kept : subsets(cut.pending(), kEveryAtACommitStop, kSampleAtACommitStop, random))
            tryPoint(cut.keeping(kept), {n, what, cut.describe(kept), 0, ""});
    }

    int writes = 0;  // the writes up to and including the nth change, as the fault plan counts them
    for (int n = 1; n <= count; ++n) {
        const fake::FileChange& change = changes[static_cast<std::size_t>(n - 1)];
        if (change.kind != Kind::Write) continue;
        ++writes;
        const std::string what = describe(change, pageSize);
        // A write the system cut short inside a sector (a full disk), the process stopped there.
        for (std::size_t keep : {change.size / 2 + kSector / 2, change.size - 100})
            tryPoint(interrupted(commit, start, n, keep), {n, what, "cut at byte " + std::to_string(keep), 0, ""});
        if (change.path != kPath) continue;

        // A page write the system cut short, and then its put-back cut short too, at every pair of
        // cuts; or the put-back, and what follows it, interrupted by a power cut. Settled, as
        // every torn page, by the rows above.
        const std::string second = what + " cut short, then its put-back";
        const PowerCut beforeIt(start, changes, static_cast<std::size_t>(n - 1), pageSize);
        const jet::Bytes file = beforeIt.keeping(std::vector<bool>(beforeIt.pending(), true)).file;
        const auto at = file.begin() + static_cast<std::ptrdiff_t>(change.offset);
        const std::vector<std::size_t> cuts = cutsOf(jet::Bytes(at, at + static_cast<std::ptrdiff_t>(change.size)), change.bytes);
        for (std::size_t first : cuts) {
            for (std::size_t then : cuts) {
                Machine m(start);
                m.plan->tearWrite(writes, first).stopFrom(n + 1, then);
                runCommit(m, commit);
                tryPoint(m.disk(), {n, second, "cut at byte " + std::to_string(first) + ", put back up to byte " + std::to_string(then), 0, ""},
                         false);
            }
            Machine m(start);
            m.plan->recordChanges().tearWrite(writes, first);
            runCommit(m, commit);
            const std::vector<fake::FileChange>& run = m.plan->changes;
            for (std::size_t done = static_cast<std::size_t>(n) + 1; done <= run.size(); ++done) {
                const PowerCut cut(start, run, done, pageSize);
                if (cut.pending() == 0) continue;
                for (const auto& kept : subsets(cut.pending(), kEveryAtASettlingStop, kSampleAfterAPutBack, random))
                    tryPoint(cut.keeping(kept),
                             {n, second, "cut at byte " + std::to_string(first) + ", then before " +
                                             (done < run.size() ? describe(run[done], pageSize) : std::string("the end")) + ", " + cut.describe(kept),
                              0, ""},
                             false);
            }
        }
    }
}

bool right(const Expected& expected, const Outcome& o) {
    return o.error.empty() && o.journalGone && o.fileState >= 0 &&
           o.record == (o.fileState == 0 ? expected.oldRecord : expected.newRecord);
}

void Table::add(const Commit& commit, const Expected& expected, const Outcome& o) {
    if (!rows_.count(commit.kind)) kinds_.push_back(commit.kind);
    auto& rows = rows_[commit.kind];
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.change == o.point.change && r.what == o.point.what; });
    if (row == rows.end()) {
        rows.push_back({o.point.change, o.point.what, {}});
        row = rows.end() - 1;
    }
    Cell& cell = row->cells[commit.version == jet::Version::Jet3 ? "Jet 3" : "Jet 4"];
    const bool ok = right(expected, o);
    const bool old = ok && o.fileState == 0;
    if (o.point.settleStop) {
        ++cell.settleStops;
        (ok ? (old ? cell.settleOld : cell.settleNew) : cell.settleWrong)++;
        return;
    }
    (ok ? (old ? cell.old : cell.fresh) : cell.wrong)++;
    if (ok && o.finding == jet::Settlement::Finding::Torn) ++cell.putBack;
}

void Table::print(std::ostream& out) const {
    auto text = [](const Cell& c) {
        std::string s;
        auto part = [&](int n, const char* word) {
            if (n) s += (s.empty() ? "" : ", ") + std::string(word) + " " + std::to_string(n);
        };
        part(c.old, "old");
        part(c.fresh, "new");
        part(c.wrong, "WRONG");
        if (c.putBack) s += " (" + std::to_string(c.putBack) + " torn by the write, put back)";
        if (c.settleStops) {
            s += "; settling stopped at " + std::to_string(c.settleStops) + " points:";
            std::string t;
            if (c.settleOld) t += " old " + std::to_string(c.settleOld);
            if (c.settleNew) t += std::string(t.empty() ? "" : ",") + " new " + std::to_string(c.settleNew);
            if (c.settleWrong) t += std::string(t.empty() ? "" : ",") + " WRONG " + std::to_string(c.settleWrong);
            s += t;
        }
        return s;
    };
    for (const std::string& kind : kinds_) {
        out << "\n" << kind << "\n\n| # | stopped before | Jet 3 | Jet 4 |\n|---|---|---|---|\n";
        auto rows = rows_.at(kind);
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.change < b.change; });
        for (const Row& r : rows) {
            auto cell = [&](const char* v) { return r.cells.count(v) ? text(r.cells.at(v)) : std::string("-"); };
            out << "| " << (r.change ? std::to_string(r.change) : std::string("-")) << " | " << r.what << " | " << cell("Jet 3")
                << " | " << cell("Jet 4") << " |\n";
        }
    }
}

}  // namespace crashsweep
