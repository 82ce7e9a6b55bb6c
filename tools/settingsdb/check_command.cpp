/*
 * Checks one database file, opened for reading only, and writes to out each problem found, then
 * any pending journal repair, then one summary line. checkDatabase runs first and inspectJournal
 * reuses the same open file. An unsupported file or a rejected password ends the check early with
 * its own status. Any other exception reaches the caller.
 */
#include "check_command.h"

#include "jet/check.h"
#include "jet/error.h"
#include "jet/journal.h"
#include "platform/error.h"
#include "platform/file.h"
#include "output.h"

namespace settingsdb {

std::string passwordTried(bool passwordGiven) {
    return passwordGiven ? "the password given with --password is not the database's"
                         : "the settings password was tried; give the database's password with --password P";
}

int checkFile(const std::string& path, const std::string& password, bool passwordGiven, TextSink& out,
              TextSink& err) {
    jet::CheckReport report;
    std::string pending;
    try {
        auto file = platform::openNativeFile(path, platform::FileAccess::Read);
        // The origin tells the check whether the password was typed with --password or is the
        // settings password.
        report = jet::checkDatabase(*file, path, password,
                                    passwordGiven ? jet::PasswordOrigin::Typed : jet::PasswordOrigin::SettingsPassword);
        // An interrupted write's journal repairs what it tore at the next opening for writing: a
        // technician reading of damage needs to know that before replacing the file.
        try {
            // A journal that cannot be inspected becomes a note in the report, so the check that
            // already finished is not lost.
            pending = jet::inspectJournal(platform::nativeFiles(), path, *file).describe(false);
        } catch (const platform::Error& e) {
            pending = e.what();
        }
    } catch (const jet::UnsupportedFileError& e) {
        // This goes to out rather than err, with kNotADatabase as the exit status.
        out << e.what() << "; nothing was checked\n";
        return kNotADatabase;
    } catch (const jet::PasswordError& e) {
        err << "settingsdb: " << e.what() << ": nothing was checked (" << passwordTried(passwordGiven) << ")\n";
        return 2;
    }
    for (const jet::CheckProblem& p : report.problems) out << jet::describe(p) << "\n";
    if (!pending.empty()) out << pending << "\n";
    const std::string counts = counted(report.pages, "page", "pages") + ", " + counted(report.tables, "table", "tables") +
                               ", " + counted(report.rows, "row", "rows") + " and " +
                               counted(report.longValues, "long value", "long values") + " checked";
    if (report.sound()) {
        out << platform::quoted(path) << " is sound: " << counts << "\n";
    } else {
        // With 3 problems this reads "is damaged: 3 problems found (...)" when the check ran to
        // its end, and "is damaged: the check stopped after 3 problems (...)" when it did not.
        out << platform::quoted(path) << " is damaged: " << (report.complete ? "" : "the check stopped after ")
            << counted(report.problems.size(), "problem", "problems") << (report.complete ? " found" : "") << " ("
            << counts << ")\n";
    }
    // A report that could not be written is thrown as an error rather than returned as an exit
    // status.
    if (!out.flush()) throw platform::Error("Cannot write the report on " + platform::quoted(path) + " to the output");
    return report.sound() ? 0 : 1;
}

}  // namespace settingsdb
