#pragma once
// The course must lie in the install folder, where the subject programs look for it. A 32-bit
// installer that takes the system's folder for programs puts it in "C:\Program Files (x86)\" on a
// 64-bit Windows; the launcher beside it is told so, instead of failing at its first picture.
#include <stdexcept>
#include <string>

#include "app/launch_config.h"
#include "platform/platform.h"

namespace app {

// Deliberately no platform::Error: the splash's failure path, which carries on, must not take it.
class MisplacedCourse : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string misplacedCourseMessage(const std::string& foundIn, const std::string& installDir);

// Throws MisplacedCourse when the install folder is missing and the course (its settings file) lies
// in the folder of the program itself.
void refuseMisplacedCourse(platform::Platform& machine, const LaunchConfig& config);

}  // namespace app
