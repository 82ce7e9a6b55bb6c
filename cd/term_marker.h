#pragma once
#include <string>

namespace cd {

// The marker file a course disc carries in its root for one level and term, e.g. "L5T1.dor".
inline std::string termMarker(const std::string& level, char term) { return "L" + level + "T" + term + ".dor"; }

}  // namespace cd
