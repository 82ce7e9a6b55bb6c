#include "crash_sweep.h"

#include <algorithm>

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
Disk interrupted(const Commit& c, const Disk& start, int stop, std::size_t keep, bool record = false,
                 std::vector<fake::FileChange>* changes = nullptr) {
    Machine m(start);
    if (record) m.plan->recordChanges();
    if (stop) m.plan->stopFrom(stop, keep);
    try {
        jet::WritableFile w = jet::openForWriting(m.files, kPath);
        jet::Database db(*w.file, kPath, kPassword, w.journal.get());
        const jet::TableDef t = db.table("Variables");
        auto row = db.firstRow(t);
        db.update(t, *row, c.changes);
    } catch (const platform::Error&) {
        // What a stopped commit reports is not what this looks at: the disk is.
    }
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

// `from` with the sectors of the write `change` that `mask` names taken from `to`, where the write is
// complete. Sectors count from the write's start, which lies on a sector boundary of its file.
Disk mixed(const Disk& from, const Disk& to, const fake::FileChange& change, unsigned mask) {
    Disk d = from;
    const bool journal = change.path != kPath;
    jet::Bytes& target = journal ? *d.journal : d.file;
    const jet::Bytes& source = journal ? *to.journal : to.file;
    if (target.size() < source.size()) target.resize(source.size());  // the journal, made at its full length
    for (std::size_t k = 0; k * kSector < change.size; ++k)
        if (mask & (1u << k)) {
            const std::size_t at = change.offset + k * kSector, n = std::min(kSector, change.size - k * kSector);
            std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(at), n, target.begin() + static_cast<std::ptrdiff_t>(at));
        }
    return d;
}

std::string sectorList(unsigned mask, std::size_t sectors) {
    std::string s;
    for (std::size_t k = 0; k < sectors; ++k)
        if (mask & (1u << k)) s += (s.empty() ? "" : ",") + std::to_string(k);
    return s;
}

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

void sweep(const Commit& commit, const std::function<void(const Outcome&)>& seen) {
    const Expected expected = expectedOf(commit);
    const auto changes = changesOf(commit);
    const std::size_t pageSize = jet::layoutFor(commit.version).pageSize;
    const Disk start{commit.before, std::nullopt};
    const int count = static_cast<int>(changes.size());
    // before[n]: the disk with changes 1 .. n-1 made (stopped at the nth); before[count + 1]: all made.
    std::vector<Disk> before(static_cast<std::size_t>(count) + 2);
    for (int n = 1; n <= count; ++n) before[static_cast<std::size_t>(n)] = interrupted(commit, start, n, 0);
    before[static_cast<std::size_t>(count) + 1] = interrupted(commit, start, 0, 0);

    // Settling a page our write tore is interrupted in turn at each of its changes, then done again;
    // where the commit's write was cut inside a sector, also by a power cut in settling's write.
    auto settleStops = [&](const Outcome& first, bool cutInsideASector) {
        if (first.finding != jet::Settlement::Finding::Torn) return;
        std::vector<fake::FileChange> settling;
        settlingStopped(first.crashed, 0, 0, &settling);
        for (std::size_t k = 0; k < settling.size(); ++k) {
            const int stop = static_cast<int>(k + 1);
            std::vector<std::pair<std::size_t, std::string>> cuts = {{0, "stopped before it"}};
            if (settling[k].kind == Kind::Write)
                for (std::size_t keep = kSector; keep < settling[k].size; keep += kSector) cuts.emplace_back(keep, "cut at byte " + std::to_string(keep));
            Point p = first.point;
            p.settleStop = stop;
            for (const auto& [keep, how] : cuts) {
                p.settleHow = describe(settling[k], pageSize) + ": " + how;
                seen(reopened(expected, settlingStopped(first.crashed, stop, keep), p));
            }
            if (settling[k].kind != Kind::Write || !cutInsideASector) continue;
            const Disk from = settlingStopped(first.crashed, stop, 0), to = settlingStopped(first.crashed, stop + 1, 0);
            const std::size_t sectors = settling[k].size / kSector;
            for (unsigned mask = 1; mask + 1 < (1u << sectors); ++mask) {
                p.settleHow = describe(settling[k], pageSize) + ": power cut, sectors " + sectorList(mask, sectors) + " written";
                seen(reopened(expected, mixed(from, to, settling[k], mask), p));
            }
        }
    };
    auto tryPoint = [&](const Disk& crashed, Point p, bool cutInsideASector = false) {
        Outcome o = reopened(expected, crashed, std::move(p));
        seen(o);
        settleStops(o, cutInsideASector);
    };

    tryPoint(before[static_cast<std::size_t>(count) + 1], {0, "the commit ran to its end", "no stop", 0, ""});
    for (int n = 1; n <= count; ++n) {
        const fake::FileChange& change = changes[static_cast<std::size_t>(n - 1)];
        const std::string what = describe(change, pageSize);
        tryPoint(before[static_cast<std::size_t>(n)], {n, what, "stopped before it", 0, ""});
        if (change.kind != Kind::Write) continue;
        // A process killed in the write: the system took a part of it, up to a sector boundary
        // (or, for a write the system cut short, any byte).
        std::vector<std::size_t> cuts;
        for (std::size_t keep = kSector; keep < change.size; keep += kSector) cuts.push_back(keep);
        cuts.push_back(change.size - 100);  // inside a sector of the row, which lies at the page's end
        cuts.push_back(change.size);
        for (std::size_t keep : cuts)
            tryPoint(interrupted(commit, start, n, keep),
                     {n, what, keep == change.size ? "the whole write, nothing after it" : "cut at byte " + std::to_string(keep), 0, ""},
                     keep % kSector != 0);
        const Disk& done = before[static_cast<std::size_t>(n) + 1];
        const std::size_t sectors = (change.size + kSector - 1) / kSector;
        if (change.path == kPath) {
            // A power cut while the disk wrote the page: any of its sectors old, the others new.
            for (unsigned mask = 1; mask + 1 < (1u << sectors); ++mask) {
                const bool prefix = (mask & (mask + 1)) == 0;  // the kill cases above have these
                if (!prefix) tryPoint(mixed(before[static_cast<std::size_t>(n)], done, change, mask),
                                      {n, what, "power cut: sectors " + sectorList(mask, sectors) + " new", 0, ""});
            }
        } else {
            // The journal at its full length with a sector that never reached the disk (zeros).
            const unsigned all = (1u << sectors) - 1;
            for (unsigned lost : {1u, 1u << (sectors / 2), 1u << (sectors - 1)})
                tryPoint(mixed(before[static_cast<std::size_t>(n)], done, change, all & ~lost),
                         {n, what, "power cut: journal sector " + sectorList(lost, sectors) + " lost", 0, ""});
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
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.change == o.point.change; });
    if (row == rows.end()) {
        rows.push_back({o.point.change, o.point.what, {}});
        row = rows.end() - 1;
    } else if (row->what.find(o.point.what) == std::string::npos) {
        row->what += " / " + o.point.what;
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
        out << "\n" << kind << "\n\n| # | stopped at | Jet 3 | Jet 4 |\n|---|---|---|---|\n";
        auto rows = rows_.at(kind);
        std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.change < b.change; });
        for (const Row& r : rows) {
            auto cell = [&](const char* v) { return r.cells.count(v) ? text(r.cells.at(v)) : std::string("-"); };
            out << "| " << (r.change ? std::to_string(r.change) : std::string("-")) << " | " << r.what << " | " << cell("Jet 3")
                << " | " << cell("Jet 4") << " |\n";
        }
    }
}

}  // namespace crashsweep
