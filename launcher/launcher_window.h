#pragma once
// frmTavSci32: the full-screen launcher window with the subject menu, the drive picker, the
// settings data source and the two start-up timers. Unloading it ends the process.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/mod_all_projects.h"
#include "cd/cd_location.h"
#include "launcher/design.h"
#include "settings/data_source.h"
#include "settings/settings_record.h"

namespace launcher {

class FrmTavSci32 final : private cd::CdLocationHost {
public:
    explicit FrmTavSci32(app::AppContext& context);  // creates the window and runs its load
    ~FrmTavSci32();

    void Show();
    void Unload();  // ends the process; never returns

    // Methods of the window.
    void SelectSubject();
    // Ends the process, unless the user gives up waiting for a settings file that another program
    // holds: then it returns with the menu up and nothing recorded or started.
    void UpdateVariables();
    void CheckCDDrive() { cdLocation_.CheckCDDrive(); }
    void DetectCDFile() { cdLocation_.DetectCDFile(); }
    void WinFullScrn();

    platform::Window& window() { return *window_; }

private:
    void Load();
    void Timer0Tick();
    void Timer1Tick();
    void SubjectClick(SubjectIndex clicked);
    void CDDriveOKClick();
    void fillDriveList();
    void RefreshBoundTextBoxes();
    void WaitAboutOneSecond();
    void ScreenChanged();
    // Writes the settings record with the writer's sequence. While another program holds the file
    // (or its journal) it tries again, quietly for a moment, then asking the user to close that
    // program, each time reading the record again and putting the writer's columns over it. The
    // hand-off's write that fails otherwise (a read-only file, a full disk, a damaged page) is
    // offered again in the same way, with what failed: the pupil's choice is never lost to it.
    // True once written, false when the user gave up (the record as it was).
    bool writeRecord(settings::Writer writer, const settings::ColumnValues& columns);

    // While the window works on what the user must wait for (the drives probed, the record written
    // while another program may hold it), its buttons take no click, whoever sends it (a screen
    // reader's or speech recognition's too), and, once there is a wait, say they are unavailable.
    class Busy {
    public:
        // `waits`: a wait begins at once; otherwise only if waitBegins() says so.
        Busy(FrmTavSci32& window, bool waits);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        void waitBegins();

    private:
        FrmTavSci32& window_;
        bool waiting_ = false;
    };
    void setButtonsEnabled(bool enabled);

    // cd::CdLocationHost
    void layOutMenu() override { SelectSubject(); }
    void showDrivePicker() override;
    void showMessage(const std::string& text, platform::MessageIcon icon) override;
    void recordDrive(const settings::ColumnValues& columns) override;
    void showArrowPointer() override;

    app::AppContext& context_;
    app::LaunchConfig& config_;
    app::MODAllProjects shell_;
    std::unique_ptr<platform::Window> window_;
    std::array<platform::PictureButton*, SubjectCount> subjects_{};
    platform::PictureButton* cmdCDDriveOK_ = nullptr;
    platform::Label* lblCDDrive_ = nullptr;
    platform::DriveList* DrvList_ = nullptr;
    platform::TextBox* TextCDDrive_ = nullptr;
    platform::TextBox* textCDDriveSpecified_ = nullptr;
    platform::Timer* Timer0_ = nullptr;
    platform::Timer* Timer1_ = nullptr;
    std::unique_ptr<settings::DataSource> Variables_;
    cd::CdLocation cdLocation_;
    unsigned driveListRound_ = 0;  // each filling of the drive list; late labels of an earlier one are dropped
    int busy_ = 0;                 // Busy scopes open
    int waiting_ = 0;              // ... of which waiting, with the buttons disabled
    // Another program held the settings file since the record was read: it may have written it.
    bool recordStale_ = false;
};

// The level's numeric value; a level that is not a number is an error naming it.
double levelValue(const std::string& level);

// The window's caption up to the edition, e.g. "Tavimo Vizirod 5 Tutorelle 2006".
std::string captionPrefix(const std::string& levelSelected, const std::string& productCode);

// What the user is asked while another program holds the settings file at `path`.
std::string fileInUseMessage(const std::string& path);
// ... and while another program holds its journal at `journalPath` (an antivirus or indexing
// service looking at the new file).
std::string journalInUseMessage(const std::string& journalPath);
// The box for the hand-off's write that failed for another reason, `what` saying which.
std::string writeFailedMessage(const std::string& what);

}  // namespace launcher
