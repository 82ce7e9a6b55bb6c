#pragma once
// frmTavSci32: the full-screen launcher window with the subject menu, the drive picker, the
// settings data source and the two start-up timers. Unloading it ends the process.
#include <array>
#include <memory>
#include <string>

#include "app/app_context.h"
#include "app/mod_all_projects.h"
#include "launcher/design.h"
#include "settings/data_source.h"

namespace launcher {

class FrmTavSci32 {
public:
    explicit FrmTavSci32(app::AppContext& context);  // creates the window and runs its load
    ~FrmTavSci32();

    void Show();
    void Unload();  // ends the process; never returns

    // Methods of the window.
    void SelectSubject();
    void UpdateVariables();  // ends the process; never returns
    void CheckCDDrive();
    void DetectCDFile();
    void WinFullScrn();

    platform::Window& window() { return *window_; }

private:
    enum class PassOutcome { Done, Rescan };

    void Load();
    void Timer0Tick();
    void Timer1Tick();
    void SubjectClick(SubjectIndex clicked);
    void CDDriveOKClick();
    void RefreshBoundTextBoxes();
    void RecordCDDrive();
    void WaitAboutOneSecond();

    // One discovery walk over the drives; runs a detection pass on the first drive that qualifies.
    PassOutcome discoveryPass();
    // One detection pass on cdDrive; Rescan when it found no marker and the user asked to try again.
    PassOutcome detectionPass();
    // Repeats discovery as long as the passes ask for it, without nesting.
    void rescanUntilSettled(PassOutcome outcome);
    void showDrivePicker();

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
    std::string probeResult_;
};

// The level's numeric value; a level that is not a number is an error naming it.
double levelValue(const std::string& level);

}  // namespace launcher
