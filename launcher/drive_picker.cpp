// The window's side of CD location: the drive picker and its OK button, messages, the record.
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_title.h"
#include "launcher/launcher_window.h"
#include "platform/aside.h"
#include "settings/settings_record.h"

namespace launcher {

namespace {

// A network drive whose server is gone, a disc spinning up or a card reader can keep whoever asks
// for its label waiting for seconds; removable and network drives show their letter alone.
bool labelWorthAsking(platform::DriveType type) {
    return type == platform::DriveType::Fixed || type == platform::DriveType::RamDisk ||
           type == platform::DriveType::CdRom;
}

// How long the picker waits for the labels before it comes up: an empty CD-ROM drive answers "not
// ready" at once, a disc that is there within this; a later label is filled in when it comes.
constexpr double kLabelWaitSeconds = 0.5;

}  // namespace

void FrmTavSci32::fillDriveList() {
    platform::Platform& machine = context_.platform;
    // Shared with the queries, which may come back long after the list is up.
    struct Labels {
        std::vector<platform::DriveListEntry> entries;
        std::vector<std::string> answers;  // each written by its own query, read once it has come back
        std::size_t outstanding = 0;
        bool listed = false;
    };
    auto labels = std::make_shared<Labels>();
    const std::vector<platform::DriveInfo> drives =
        platform::runAside<std::vector<platform::DriveInfo>>(machine, [&machine] { return machine.drives(); });
    for (const platform::DriveInfo& drive : drives) labels->entries.push_back({drive.letter, ""});
    labels->answers.resize(drives.size());
    const unsigned round = ++driveListRound_;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        if (!labelWorthAsking(drives[i].type)) continue;
        ++labels->outstanding;
        machine.startAside([&machine, labels, i, letter = drives[i].letter] { labels->answers[i] = machine.volumeLabel(letter); },
                           [this, labels, i, round] {
                               --labels->outstanding;
                               labels->entries[i].label = labels->answers[i];
                               if (labels->listed && round == driveListRound_ && !labels->answers[i].empty())
                                   DrvList_->setLabel(labels->entries[i].letter, labels->answers[i]);
                           });
    }
    machine.waitHoldingInput(kLabelWaitSeconds, [&labels] { return labels->outstanding == 0; });
    labels->listed = true;
    DrvList_->setDrives(labels->entries);
}

void FrmTavSci32::showDrivePicker() {
    // Filled when it comes up, never at start-up; once up it keeps the user's choice.
    if (!DrvList_->visible()) fillDriveList();
    DrvList_->setVisible(true);
    lblCDDrive_->setVisible(true);
    // A picture that cannot be loaded leaves the button as it was; the picker still comes up.
    auto load = [this](const char* file) -> std::optional<platform::Picture> {
        try {
            return context_.platform.loadPicture(config_.installDir + file);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    if (auto p = load(kOkPicture)) cmdCDDriveOK_->setAltPicture(*p);
    if (auto p = load(kOkPicture)) cmdCDDriveOK_->setPicture(*p);
    if (auto p = load(kOkSelectedPicture)) cmdCDDriveOK_->setSelPicture(*p);
    cmdCDDriveOK_->setVisible(true);
}

void FrmTavSci32::CDDriveOKClick() {
    if (busy_ > 0) return;
    Busy busy(*this, true);
    window_->setMousePointer(platform::MousePointer::Hourglass);
    const std::string chosen = DrvList_->drive();
    TextCDDrive_->setText(chosen);
    cdLocation_.driveChosen(chosen);
}

void FrmTavSci32::showMessage(const std::string& text, platform::MessageIcon icon) {
    context_.platform.messageBox(window_.get(), text, app::kAppTitle, icon);
}

void FrmTavSci32::recordDrive(const settings::ColumnValues& columns) {
    // The menu is laid out: the pupil sees it while the record is written and flushed.
    window_->repaintNow();
    // Given up while another program held the file: the user knows, and the hand-off records the
    // drive with the subject.
    writeRecord(settings::Writer::CdDetection, columns);
}

void FrmTavSci32::showArrowPointer() { window_->setMousePointer(platform::MousePointer::Arrow); }

}  // namespace launcher
