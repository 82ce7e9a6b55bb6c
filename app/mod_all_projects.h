#pragma once
// Small shared procedures the windows call. None keeps state of its own.
#include <string>

#include "app/app_context.h"

namespace app {

class MODAllProjects {
public:
    explicit MODAllProjects(AppContext& context) : context_(context) {}

    void PlayClickSound();
    // Makes the sound ready, on another thread, so that the click's sound costs it nothing.
    void PrepareClickSound();
    std::string GetSystemDir();
    void UseSettingsPassword();
    void ShowTaskbar();
    void DetectEdition();

private:
    AppContext& context_;
};

}  // namespace app
