#pragma once
// What every window and module of the launcher works on: the machine, the launch settings and
// the build's constants.
#include <functional>
#include <memory>

#include "app/launch_config.h"
#include "platform/platform.h"
#include "settings/data_source.h"

namespace app {

struct AppContext {
    platform::Platform& platform;
    LaunchConfig config;
    BuildConstants constants;
    // Makes the launcher window's settings data source.
    std::function<std::unique_ptr<settings::DataSource>()> makeDataSource;
};

}  // namespace app
