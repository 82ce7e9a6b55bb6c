// frmTavSci32: its controls, load, start-up timers, full-screen sizing and unload.
#include "launcher/launcher_window.h"

#include <charconv>
#include <cmath>

#include "app/error_report.h"
#include "platform/number_text.h"
#include "settings/settings_record.h"

namespace launcher {

using platform::MousePointer;

namespace {

// The background pictures the load sets, in turn, for the level: a level between 2 and 3 sets both.
std::vector<const char*> backgroundsFor(double level) {
    std::vector<const char*> pictures;
    if (level < 3) pictures.push_back(backgroundPicture(2));
    if (level > 2) pictures.push_back(backgroundPicture(level));
    return pictures;
}

}  // namespace

double levelValue(const std::string& level) {
    double value = 0;
    const char* begin = level.data();
    const char* end = begin + level.size();
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        throw platform::Error("The level \"" + level + "\" is not a number");
    return value;
}

std::string captionPrefix(const std::string& levelSelected, const std::string& productCode) {
    const std::string product = " Tutorelle 20" + productCode;
    // The level is compared as text here, as the caption always was.
    if (levelSelected < "7") return "Tavimo Vizirod " + levelSelected + product;
    return "Tavimo Secondary " + platform::shortestText(levelValue(levelSelected) - 6) + product;
}

FrmTavSci32::FrmTavSci32(app::AppContext& context)
    : context_(context),
      config_(context.config),
      shell_(context),
      // The window the user works with; the process lives for it.
      window_(context.platform.createWindow({.applicationWindow = true,
                                             .activatesOnShow = true,
                                             .navigatesControls = true,
                                             .endsEventLoop = true})),
      Variables_(context.makeDataSource()),
      cdLocation_(context.platform, context.config, *this) {
    platform::Platform& machine = context_.platform;
    for (int i = 0; i < SubjectCount; ++i) {
        auto index = static_cast<SubjectIndex>(i);
        subjects_[i] = &window_->addPictureButton(subjectButtonDesign(index));
        subjects_[i]->onClick = app::guardedHandler(machine, *window_, [this, index] { SubjectClick(index); });
        // The click's sound needs the audio stack: it is made ready on the way to a click, in the
        // background, and not at start, where most of a run never uses it.
        subjects_[i]->onApproach = app::guardedHandler(machine, *window_, [this] { shell_.PrepareClickSound(); });
    }
    cmdCDDriveOK_ = &window_->addPictureButton(cdDriveOkDesign());
    cmdCDDriveOK_->onClick = app::guardedHandler(machine, *window_, [this] { CDDriveOKClick(); });
    lblCDDrive_ = &window_->addLabel(cdDriveLabelDesign());
    DrvList_ = &window_->addDriveList(driveListDesign());
    TextCDDrive_ = &window_->addTextBox(textBoxDesign("TextCDDrive"));
    textCDDriveSpecified_ = &window_->addTextBox(textBoxDesign("textCDDriveSpecified"));
    Timer0_ = &window_->addTimer(true, 0);
    Timer0_->onTick = app::guardedHandler(machine, *window_, [this] { Timer0Tick(); });
    Timer1_ = &window_->addTimer(false, 0);
    Timer1_->onTick = app::guardedHandler(machine, *window_, [this] { Timer1Tick(); });
    window_->onCloseRequest = app::guardedHandler(machine, *window_, [this] { Unload(); });
    window_->onScreenChange = app::guardedHandler(machine, *window_, [this] { ScreenChanged(); });
    Variables_->RecordSource = settings::kTable;
    Load();
}

FrmTavSci32::~FrmTavSci32() = default;

void FrmTavSci32::Load() {
    window_->setMousePointer(MousePointer::Hourglass);

    if (config_.downloadEdition == app::kFalse) {
        Timer0_->setInterval(10);
    } else if (config_.downloadEdition == app::kTrue) {
        config_.cdDrive = config_.installDir;
        SelectSubject();
        config_.termSelected = "0";
    }

    for (const char* background : backgroundsFor(levelValue(config_.levelSelected)))
        window_->setPicture(context_.platform.loadPicture(config_.installDir + background));

    window_->setCaption(captionPrefix(config_.levelSelected, config_.productCode) + " (" + config_.editionLabel + ")");

    try {
        settings::openSettings(*Variables_, config_.installDir, context_.constants.settingsPassword);
    } catch (const platform::FileInUse&) {
        // Another program has the file to itself for now (a backup or antivirus program, say). The
        // menu needs nothing of the record: it is read when it is first written, and waited for
        // then if it is still held.
        recordStale_ = true;
    }
    RefreshBoundTextBoxes();
    WinFullScrn();
}

void FrmTavSci32::Show() { window_->show(); }

void FrmTavSci32::WinFullScrn() {
    if (window_->windowState() == platform::WindowState::Maximized)
        window_->setWindowState(platform::WindowState::Normal);
    const int cx = context_.platform.screenWidth();
    const int cy = context_.platform.screenHeight();
    window_->placeOnTop(0, 0, cx, cy);
}

void FrmTavSci32::ScreenChanged() {
    // A projector plugged in, a remote session at another size: the window covers the primary
    // screen again and its design is laid out for the new size, as at load. Only the window the
    // user works with comes to the front: under a box of its own it would take the keyboard from
    // the box, and behind another program it would jump in front of it.
    if (window_->inForeground()) {
        WinFullScrn();
        return;
    }
    window_->moveAndSize(0, 0, context_.platform.screenWidth(), context_.platform.screenHeight());
}

void FrmTavSci32::Timer0Tick() {
    Timer0_->setEnabled(false);
    Timer1_->setInterval(1);
    Timer1_->setEnabled(true);
    context_.platform.pumpEvents();
}

void FrmTavSci32::Timer1Tick() {
    // It fires once: off at once, rather than waking the program every millisecond of the probes
    // and boxes of discovery only to drop its ticks.
    Timer1_->setEnabled(false);
    if (config_.downloadEdition == app::kFalse) {
        Busy busy(*this, true);
        CheckCDDrive();
    }
    window_->setMousePointer(MousePointer::Arrow);
}

void FrmTavSci32::RefreshBoundTextBoxes() {
    // The bound boxes only mirror the row; a column the table lacks shows nothing.
    auto show = [this](platform::TextBox* box, const char* column) {
        try {
            box->setText(Variables_->Recordset().Value(column));
        } catch (const platform::Error&) {
            box->setText("");
        }
    };
    show(TextCDDrive_, "CDDrive");
    show(textCDDriveSpecified_, "CDDriveSpecified");
}

void FrmTavSci32::Unload() {
    if (config_.taskbarState != "Hide") shell_.ShowTaskbar();
    for (platform::PictureButton* button : {subjects_[English], subjects_[Maths], subjects_[Science],
                                            subjects_[History], subjects_[Geog], cmdCDDriveOK_}) {
        button->setAltPicture(nullptr);
        button->setPicture(nullptr);
        button->setSelPicture(nullptr);
    }
    window_->setPicture(nullptr);
    Timer1_->setEnabled(false);
    context_.platform.endProcess(0);
}

}  // namespace launcher
