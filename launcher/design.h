#pragma once
// The launcher window's design: its controls with their design-time properties (twips).
#include <array>
#include <string_view>

#include "platform/controls.h"

namespace launcher {

struct Subject {
    std::string_view button;       // control name
    std::string_view caption;
    std::string_view subject;      // also the content folder's name
    std::string_view practiceType;
    std::string_view normalPicture;    // relative to the install folder
    std::string_view selectedPicture;
};

enum SubjectIndex { English = 0, Maths, Science, History, Geog, SubjectCount };

// In the order the menu handles them.
inline constexpr std::array<Subject, SubjectCount> kSubjects = {{
    {"cmdEnglish", "English", "English", "En", "Graphics\\Tq\\DEng1.gif", "Graphics\\Tq\\DEng2.gif"},
    {"cmdMaths", "Maths", "Maths", "Ma", "Graphics\\Tq\\DMaths1.gif", "Graphics\\Tq\\DMaths2.gif"},
    {"cmdScience", "Science", "Science", "Sc", "Graphics\\Tq\\DSc1.gif", "Graphics\\Tq\\DSc2.gif"},
    {"cmdHistory", "History", "History", "Hi", "Graphics\\Tq\\DHist1.gif", "Graphics\\Tq\\DHist2.gif"},
    {"cmdGeog", "Geog", "Geog", "Ge", "Graphics\\Tq\\DGeog1.gif", "Graphics\\Tq\\DGeog2.gif"},
}};

inline platform::ControlDesign subjectButtonDesign(SubjectIndex index) {
    struct Place { float left, top, width, height; int tab; };
    static constexpr std::array<Place, SubjectCount> places = {{
        {9120, 960, 2295, 2535, 3},   // English
        {3240, 960, 2295, 2535, 5},   // Maths
        {6120, 960, 2535, 2535, 7},   // Science
        {8880, 4680, 2775, 2535, 6},  // History
        {5880, 4680, 2775, 2535, 4},  // Geog
    }};
    const Place& p = places[index];
    platform::ControlDesign design;
    design.name = std::string(kSubjects[index].button);
    design.caption = std::string(kSubjects[index].caption);
    design.left = p.left;
    design.top = p.top;
    design.width = p.width;
    design.height = p.height;
    design.tabIndex = p.tab;
    design.font = {"Arial", 9.0f, true};
    return design;
}

inline platform::ControlDesign cdDriveOkDesign() {
    return {"cmdCDDriveOK", "CDDrive OK", 7320, 2520, 975, 375, 8, {"Arial", 8.25f, true}, false};
}
inline platform::ControlDesign cdDriveLabelDesign() {
    return {"lblCDDrive", "Please select the CD Drive you want to use :", 5640, 960, 3345, 570, 0,
            {"Arial", 12.0f, true}, false};
}
inline platform::ControlDesign driveListDesign() {
    return {"DrvList", "", 5640, 1920, 2655, 315, 1, {"Arial", 9.0f, false}, false};
}
// Hidden mirrors of the record, last in tab order: nothing may come between the picker's label and
// its list, which the label names.
inline platform::ControlDesign textBoxDesign(const char* name) {
    return {name, "", 0, 0, 0, 0, 20, {"Arial", 9.0f, false}, false};
}

// The window's background by level as it is finally shown (relative to the install folder).
inline const char* backgroundPicture(double level) {
    if (level <= 2) return "Graphics\\Tq\\ESub12.jpg";
    return level >= 7 ? "Graphics\\Tq\\ESub78.jpg" : "Graphics\\Tq\\ESub3456.jpg";
}

inline constexpr const char* kOkPicture = "AOK1.gif";
inline constexpr const char* kOkSelectedPicture = "AOK2.gif";

}  // namespace launcher
