// design_dump: the launcher's screen design as bash assignments, for `eval "$(design_dump)"`.
// Rectangles are "left top width height" in twips. --level L and --product-code P describe a
// launcher built for another level than the build's own.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/install_folder.h"
#include "app/launch_config.h"
#include "app/splash_window.h"
#include "cd/cd_location.h"
#include "launcher/design.h"
#include "launcher/launcher_window.h"
#include "launcher/menu_layout.h"
#include "startup/one_launcher.h"

namespace {

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string number(float value) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    (void)error;  // 32 characters hold the shortest form of any float
    return std::string(text, end);
}

std::string rect(const platform::ControlDesign& d) {
    return number(d.left) + " " + number(d.top) + " " + number(d.width) + " " + number(d.height);
}

void assign(const std::string& name, const std::string& value) { std::printf("%s=%s\n", name.c_str(), quoted(value).c_str()); }

void assignMap(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::printf("declare -gA %s=(", name.c_str());
    for (const auto& [key, value] : entries) std::printf("[%s]=%s ", key.c_str(), quoted(value).c_str());
    std::printf(")\n");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace launcher;
    app::BuildConstants constants = app::defaultBuildConstants();
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 < argc && option == "--level") {
            constants.level = argv[++i];
        } else if (i + 1 < argc && option == "--product-code") {
            constants.productCode = argv[++i];
        } else {
            std::fprintf(stderr, "usage: design_dump [--level L] [--product-code P]\n");
            return 2;
        }
    }
    assign("LEVEL", constants.level);
    assign("PRODUCT_CODE", constants.productCode);
    assign("CAPTION_PREFIX", captionPrefix(constants.level, constants.productCode));
    assign("MSG_LOGO_FAILED", app::kSplashFailureMessage);
    assign("MSG_NO_CD", cd::kInsertDiscMessage);
    // For the tests' install folder; the course moved to where a 32-bit installer puts it on a
    // 64-bit Windows.
    const std::string installDir = "C:\\Program Files\\Tavimo" + constants.productCode + "\\";
    assign("INSTALL_WIN", installDir);
    assign("INTRO_WIN", installDir + constants.productCode + "IntroO.tvo");
    // The background's file name without folder and extension ("ESub3456").
    const std::string background = backgroundPicture(levelValue(constants.level));
    assign("BACKGROUND", background.substr(background.rfind('\\') + 1, background.rfind('.') - background.rfind('\\') - 1));
    assign("MSG_FILE_IN_USE", fileInUseMessage(installDir + "Variables.dor"));
    assign("MSG_ALREADY_STARTING", startup::kAlreadyStartingMessage);
    assign("MSG_COURSE_IN_X86",
           app::misplacedCourseMessage("C:\\Program Files (x86)\\Tavimo" + constants.productCode + "\\", installDir));

    std::vector<std::pair<std::string, std::string>> codes, designRects, shownRects;
    std::vector<platform::ControlDesign> placed;
    for (int i = 0; i < SubjectCount; ++i) {
        const auto index = static_cast<SubjectIndex>(i);
        const std::string subject(kSubjects[i].subject);
        codes.emplace_back(subject, std::string(kSubjects[i].practiceType));
        placed.push_back(subjectButtonDesign(index));
        designRects.emplace_back(subject, rect(placed.back()));
    }
    // The menu as the level's layout leaves it.
    std::vector<SubjectIndex> shown;
    for (const MenuStep& step : menuLayout(levelValue(constants.level))) {
        if (!step.show) {
            placed[step.button].left = step.left;
            placed[step.button].top = step.top;
        } else if (std::find(shown.begin(), shown.end(), step.button) == shown.end()) {
            shown.push_back(step.button);
        }
    }
    std::string shownList = "SUBJECTS_SHOWN=(";
    for (SubjectIndex i : shown) {
        const std::string subject(kSubjects[i].subject);
        shownRects.emplace_back(subject, rect(placed[i]));
        shownList += quoted(subject) + " ";
    }
    assignMap("SUBJECT_CODE", codes);
    assignMap("SUBJECT_DESIGN_RECT", designRects);
    assignMap("SUBJECT_RECT", shownRects);
    std::printf("%s)\n", shownList.c_str());
    assign("OK_BUTTON_RECT", rect(cdDriveOkDesign()));
    assign("DRIVE_LIST_RECT", rect(driveListDesign()));
    return 0;
}
