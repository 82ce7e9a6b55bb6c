#include "app/install_folder.h"

#include <algorithm>
#include <cctype>

#include "settings/settings_record.h"

namespace app {

namespace {

bool sameFolder(std::string a, std::string b) {
    auto lower = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    };
    lower(a);
    lower(b);
    return a == b;
}

}  // namespace

std::string misplacedCourseMessage(const std::string& foundIn, const std::string& installDir) {
    return "The course is installed in " + platform::quoted(foundIn) + ", but it must be in " +
           platform::quoted(installDir) + ", where its subject programs look for it. Please move it there, or install it there again.";
}

void refuseMisplacedCourse(platform::Platform& machine, const LaunchConfig& config) {
    if (machine.folderExists(config.installDir)) return;
    const std::string here = machine.programFolder();
    if (here.empty() || sameFolder(here, config.installDir)) return;
    if (machine.matchNormalFile(here + settings::kDatabaseFile).empty()) return;
    throw MisplacedCourse(misplacedCourseMessage(here, config.installDir));
}

}  // namespace app
