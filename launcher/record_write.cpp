// Writing the settings record while another course program may hold the file open.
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

}  // namespace

std::string fileInUseMessage(const std::string& path) {
    return "The settings file " + platform::quoted(path) +
           " is in use by another program. Please close the other Tavimo course program (it may be minimised "
           "on the taskbar), then click Retry.";
}

bool FrmTavSci32::writeRecord(settings::Writer writer, const settings::ColumnValues& columns) {
    platform::Platform& machine = context_.platform;
    for (;;) {
        const double start = machine.secondsSinceMidnight();
        for (;;) {
            try {
                shell_.UseSettingsPassword();
                settings::writeSettings(*Variables_, writer, config_.installDir, config_.dbPassword, columns);
                RefreshBoundTextBoxes();
                return true;
            } catch (const platform::FileInUse&) {
                // A subject program's engine has the file open and keeps pages of it in memory:
                // written under it, the file would be overwritten with what it holds.
            }
            if (secondsSince(machine, start) >= kQuietRetrySeconds) break;
            // The window keeps answering; a click meanwhile would start a second hand-off.
            machine.waitHoldingInput(kRetryEverySeconds, [] { return false; });
        }
        const platform::MessageAnswer answer =
            machine.messageBox(window_.get(), fileInUseMessage(config_.installDir + settings::kDatabaseFile),
                               app::kAppTitle, platform::MessageIcon::Warning, platform::MessageButtons::RetryCancel);
        if (answer != platform::MessageAnswer::Retry) return false;
    }
}

}  // namespace launcher
