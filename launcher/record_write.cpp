// Writing the settings record while another course program may hold the file.
#include "app/app_title.h"
#include "launcher/elapsed.h"
#include "launcher/launcher_window.h"
#include "settings/settings_record.h"

namespace launcher {

namespace {

// A subject program left open elsewhere usually lets go at once when it ends; a quiet retry
// covers one that is just closing.
constexpr double kQuietRetrySeconds = 2.0;
constexpr double kRetryEverySeconds = 0.25;
// Another program that moves the row again each time it is read is not waited for without end.
constexpr int kMostReadsOfAMovedRow = 3;

}  // namespace

std::string fileInUseMessage(const std::string& path) {
    return "The settings file " + platform::quoted(path) +
           " is in use by another program. Please close the other Tavimo course program (it may be minimised "
           "on the taskbar), then click Retry. If none is open, another user of this PC may have one open in "
           "their session: please ask the technician.";
}

std::string journalInUseMessage(const std::string& journalPath) {
    return "The settings cannot be written yet: another program (an antivirus or indexing program, it may be) is "
           "still busy with " +
           platform::quoted(journalPath) +
           ", the file beside the settings file that keeps them safe while they are written. Please wait a moment, "
           "then click Retry.";
}

std::string writeFailedMessage(const std::string& what) {
    return what + "\n\nThe subject you chose was not recorded. Click Retry to try again (the technician may need to "
                  "put this right first), or Cancel to go back to the subjects.";
}

FrmTavSci32::Busy::Busy(FrmTavSci32& window, bool waits) : window_(window) {
    ++window_.busy_;
    if (waits) waitBegins();
}

FrmTavSci32::Busy::~Busy() {
    --window_.busy_;
    if (waiting_ && --window_.waiting_ == 0) window_.setButtonsEnabled(true);
}

void FrmTavSci32::Busy::waitBegins() {
    if (waiting_) return;
    waiting_ = true;
    // Disabled only for a wait: a write that goes through at once leaves them as they are.
    if (window_.waiting_++ == 0) window_.setButtonsEnabled(false);
}

void FrmTavSci32::setButtonsEnabled(bool enabled) {
    for (platform::PictureButton* button : subjects_) button->setEnabled(enabled);
    cmdCDDriveOK_->setEnabled(enabled);
}

bool FrmTavSci32::writeRecord(settings::Writer writer, const settings::ColumnValues& columns) {
    platform::Platform& machine = context_.platform;
    const std::string database = config_.installDir + settings::kDatabaseFile;
    Busy busy(*this, false);
    for (;;) {
        int movedRowReads = 0;
        std::string held;    // the file another program holds
        std::string failed;  // what failed otherwise, for the hand-off
        const double start = machine.secondsSinceMidnight();
        for (;;) {
            try {
                shell_.UseSettingsPassword();
                // A program that held the file may have written the record as it closed, and moved
                // its row: read again, the writer's columns go over what it left.
                settings::writeSettings(*Variables_, writer, config_.installDir, config_.dbPassword, columns, recordStale_);
                recordStale_ = false;
                RefreshBoundTextBoxes();
                return true;
            } catch (const platform::FileInUse& e) {
                // A subject program's engine has the file open and keeps pages of it in memory:
                // written under it, the file would be overwritten with what it holds.
                recordStale_ = true;
                held = e.path();
                busy.waitBegins();
            } catch (const settings::RecordMoved& e) {
                // Written by another program since it was read, though no longer held: read again.
                recordStale_ = true;
                if (++movedRowReads <= kMostReadsOfAMovedRow) continue;
                if (writer != settings::Writer::HandOff) throw;
                failed = e.what();
            } catch (const platform::Error& e) {
                // Detection's failures are its caller's, which goes on without a word.
                if (writer != settings::Writer::HandOff) throw;
                // Nothing was written (or what was is put back by the next opening): the record is
                // read again before the next try, whatever that finds.
                recordStale_ = true;
                failed = e.what();
            }
            if (!failed.empty()) {
                busy.waitBegins();
                break;
            }
            if (secondsSince(machine, start) >= kQuietRetrySeconds) break;
            // The window keeps answering; a click meanwhile would start a second hand-off.
            machine.waitHoldingInput(kRetryEverySeconds, [] { return false; });
        }
        const std::string text = !failed.empty()                    ? writeFailedMessage(failed)
                                 : !held.empty() && held != database ? journalInUseMessage(held)
                                                                     : fileInUseMessage(database);
        const platform::MessageAnswer answer = machine.messageBox(window_.get(), text, app::kAppTitle, platform::MessageIcon::Warning,
                                                                  platform::MessageButtons::RetryCancel);
        if (answer != platform::MessageAnswer::Retry) return false;
    }
}

}  // namespace launcher
