#pragma once
// A fake machine with an installed course, a recording settings data source, and the launcher
// started on them.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "launcher/launcher_window.h"
#include "platform/fake/fake_platform.h"
#include "settings/data_source.h"

namespace testing_support {

inline const std::string kInstall = "C:\\Program Files\\Tavimo06\\";
inline constexpr const char* kPassword = "pw0601";

// A 2x2 GIF: red, with a transparent top-left pixel.
std::vector<std::uint8_t> tinyGif();

// Every file a complete installation has.
void installCourse(fake::FakePlatform& machine, const std::string& installDir = kInstall);

// Holds one settings row in memory and logs every call, so tests see the sequences.
class RecordingDataSource final : public settings::DataSource {
public:
    struct Shared {
        std::map<std::string, std::string> row = {
            {"CDPath", "old-path"}, {"Practicetype", "old"}, {"TermSelected", "9"}, {"LevelSelected", "9"},
            {"HDPath", "old-hd"},   {"WinSys", "old-sys"},   {"CDDrive", "Q"},      {"CDDriveSpecified", "0"}};
        bool hasRow = true;
        bool failRefresh = false;
        bool failUpdate = false;
        int commits = 0;
        std::vector<std::string> log;
    };
    explicit RecordingDataSource(std::shared_ptr<Shared> shared);
    ~RecordingDataSource() override;
    void Refresh() override;
    settings::Recordset& Recordset() override;

private:
    class Rows;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Rows> rows_;
};

struct Launch {
    explicit Launch(fake::FakePlatform& machine, std::string level = "5");
    // Runs start-up; returns the exit code if the process ended during it.
    std::optional<int> start();

    fake::FakePlatform& machine;
    std::shared_ptr<RecordingDataSource::Shared> database = std::make_shared<RecordingDataSource::Shared>();
    app::AppContext context;
    std::unique_ptr<launcher::FrmTavSci32> window;

    fake::FakeWindow& view() const { return *machine.launcherWindow(); }
    fake::FakeButton& button(const std::string& name) const { return view().button(name); }
    std::vector<std::string> visibleSubjects() const;
};

}  // namespace testing_support
