#pragma once
// The subject menu's layout by level: which buttons move and which are shown, in the order the
// menu does it. The end-to-end tests read the same steps through tools/design_dump.
#include <vector>

#include "launcher/design.h"

namespace launcher {

struct MenuStep {
    SubjectIndex button;
    bool show;          // true: make it visible; false: move it (Top, then Left)
    float left, top;    // twips, for a move
};

inline std::vector<MenuStep> menuLayout(double level) {
    std::vector<MenuStep> steps;
    auto move = [&](SubjectIndex button, float left, float top) { steps.push_back({button, false, left, top}); };
    auto show = [&](SubjectIndex button) { steps.push_back({button, true, 0, 0}); };
    if (level < 3) {
        move(English, 8360, 700);
        move(Maths, 8360, 4500);
        show(Maths);
        show(English);
    }
    if (level > 2) {
        if (level >= 7) {
            if (level == 7) show(Maths);
            for (SubjectIndex i : {Science, English, History, Geog}) show(i);
        } else {
            move(Maths, 8880, 4650);
            for (SubjectIndex i : {Maths, Science, English}) show(i);
        }
    }
    return steps;
}

}  // namespace launcher
