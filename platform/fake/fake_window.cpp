#include "platform/fake/fake_window.h"

#include "platform/error.h"
#include "platform/fake/fake_platform.h"

namespace fake {

void FakeButton::click() {
    if (visible_ && onClick) onClick();
}

FakeWindow::~FakeWindow() { owner_.forgetWindow(this); }

void FakeWindow::repaintNow() {
    if (owner_.onRepaintNow) owner_.onRepaintNow(*this);
}

namespace {
template <typename T, typename Map, typename... More>
T& add(Map& map, const platform::ControlDesign& design, More&&... more) {
    auto control = std::make_unique<T>(design, std::forward<More>(more)...);
    T& ref = *control;
    map[design.name] = std::move(control);
    return ref;
}

template <typename Map>
auto& lookup(Map& map, const std::string& name) {
    auto it = map.find(name);
    if (it == map.end()) throw platform::Error("No control named " + name);
    return *it->second;
}
}  // namespace

platform::PictureButton& FakeWindow::addPictureButton(const platform::ControlDesign& d) { return add<FakeButton>(buttons_, d); }
platform::Label& FakeWindow::addLabel(const platform::ControlDesign& d) { return add<FakeLabel>(labels_, d); }
platform::DriveList& FakeWindow::addDriveList(const platform::ControlDesign& d) { return add<FakeDriveList>(driveLists_, d); }
platform::TextBox& FakeWindow::addTextBox(const platform::ControlDesign& d) { return add<FakeTextBox>(textBoxes_, d); }

platform::Timer& FakeWindow::addTimer(bool enabled, int interval) {
    timers_.push_back(std::make_unique<FakeTimer>());
    timers_.back()->setEnabled(enabled);
    timers_.back()->setInterval(interval);
    return *timers_.back();
}

FakeButton& FakeWindow::button(const std::string& name) { return lookup(buttons_, name); }
FakeLabel& FakeWindow::label(const std::string& name) { return lookup(labels_, name); }
FakeDriveList& FakeWindow::driveList(const std::string& name) { return lookup(driveLists_, name); }
FakeTextBox& FakeWindow::textBox(const std::string& name) { return lookup(textBoxes_, name); }

}  // namespace fake
