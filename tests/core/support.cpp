/*
 * Builds the fixtures the start-up tests share: a tiny GIF, a fake file system with a complete
 * course, and an in-memory settings data source. `Launch` wires these into an `AppContext`. Every
 * data source the app creates from that context shares one `Shared` record with the test, which
 * logs each call. `Refresh` must precede `Recordset`; `Edit` must precede `Update`. Values set
 * through `Fields` are only queued until `Update` commits them.
 */
#include "support.h"

#include "startup/main.h"

namespace testing_support {

std::vector<std::uint8_t> tinyGif() {
    // Red pixels, the top-left one transparent (palette entry 1).
    return {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00, 0x2c, 0x00, 0x00,
            0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x0c, 0x5e, 0x00, 0x3b};
}

// Every picture the course needs, including each subject's normal and selected button picture,
// gets the same GIF bytes. The sound, program and settings files get short text contents.
void installCourse(fake::FakePlatform& machine, const std::string& dir) {
    const auto gif = tinyGif();
    for (const char* file : {"ELogo.jpg", "Graphics\\Tq\\ESub12.jpg", "Graphics\\Tq\\ESub3456.jpg", "Graphics\\Tq\\ESub78.jpg",
                             "AOK1.gif", "AOK2.gif"})
        machine.addFile(dir + file, gif);
    for (const auto& subject : launcher::kSubjects) {
        machine.addFile(dir + std::string(subject.normalPicture), gif);
        machine.addFile(dir + std::string(subject.selectedPicture), gif);
    }
    machine.addTextFile(dir + "Sound\\Sclick.wav", "RIFF");
    machine.addTextFile(dir + "06IntroO.tvo", "MZ");
    machine.addTextFile(dir + "Variables.dor", "");
}

class RecordingDataSource::Rows final : public settings::Recordset {
public:
    Rows(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    // The log entry is written before the no-row check, so a failed `Edit` still shows in the log.
    // Any values queued by an earlier unfinished edit are dropped.
    void Edit() override {
        shared_->log.push_back("Edit");
        if (!shared_->hasRow) throw platform::Error("No current record");
        pending_.clear();
        editing_ = true;
    }
    // One field object is reused and retargeted on each call, so a reference from an earlier
    // `Fields` call writes to the latest column. Unknown columns throw.
    settings::Field& Fields(const std::string& column) override {
        if (!shared_->row.count(column)) throw platform::Error("Item not found in this collection: " + column);
        field_.owner = this;
        field_.column = column;
        return field_;
    }
    // "Update" is logged even when it then throws. On a forced failure the queued values are not
    // applied and the recordset stays in edit mode.
    void Update() override {
        shared_->log.push_back("Update");
        if (!editing_) throw platform::Error("Update without Edit");
        if (shared_->failUpdate) throw platform::Error("Cannot write \"Variables.dor\": disk full");
        // Queued values are applied in order, so a column set twice ends with its last value.
        for (auto& [column, value] : pending_) shared_->row[column] = value;
        ++shared_->commits;
        editing_ = false;
    }
    // Reads see only committed values, never ones still queued by `SetValue`.
    std::string Value(const std::string& column) override {
        auto it = shared_->row.find(column);
        if (it == shared_->row.end()) throw platform::Error("Item not found in this collection: " + column);
        return it->second;
    }

private:
    struct RecordingField final : settings::Field {
        Rows* owner = nullptr;
        std::string column;
        void SetValue(const std::string& value) override {
            owner->shared_->log.push_back(column + "=" + value);
            owner->pending_.emplace_back(column, value);
        }
    };
    std::shared_ptr<Shared> shared_;
    std::vector<std::pair<std::string, std::string>> pending_;
    bool editing_ = false;
    RecordingField field_;
};

RecordingDataSource::RecordingDataSource(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
RecordingDataSource::~RecordingDataSource() = default;

// Each successful `Refresh` replaces the recordset, so an open edit and its queued values are
// lost. A forced failure leaves the previous recordset in place.
void RecordingDataSource::Refresh() {
    shared_->log.push_back("Refresh " + DatabaseName + " " + Connect + " " + RecordSource);
    if (shared_->failRefresh) throw platform::Error("Cannot open \"" + DatabaseName + "\": file not found");
    rows_ = std::make_unique<Rows>(shared_);
}

settings::Recordset& RecordingDataSource::Recordset() {
    if (!rows_) throw platform::Error("The data source is not open");
    return *rows_;
}

// `database` is declared before `context`, so it is built first and the factory captures a copy of
// that shared pointer. The build constants are the level, product code "06" and `kPassword`.
Launch::Launch(fake::FakePlatform& machine, std::string level)
    : machine(machine),
      context{machine, {}, {level, "06", kPassword}, [shared = database] { return std::make_unique<RecordingDataSource>(shared); }} {}

// `Main` is run under `runToEnd`, so an exit code comes back if the process ended during start-up,
// and `nullopt` otherwise.
std::optional<int> Launch::start() {
    return machine.runToEnd([this] { startup::Main(context, window); });
}

// Names follow the order of `kSubjects`, keeping only buttons that are currently visible.
std::vector<std::string> Launch::visibleSubjects() const {
    std::vector<std::string> names;
    for (const auto& subject : launcher::kSubjects)
        if (button(std::string(subject.button)).visible()) names.emplace_back(subject.button);
    return names;
}

}  // namespace testing_support
