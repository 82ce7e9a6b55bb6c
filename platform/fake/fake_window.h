#pragma once
// Windows and controls of the fake machine: they keep what the core set so tests can read it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

namespace fake {

class FakePlatform;

class FakeButton final : public platform::PictureButton {
public:
    explicit FakeButton(platform::ControlDesign design) : design(std::move(design)), left_(this->design.left), top_(this->design.top), visible_(this->design.visible) {}
    void setVisible(bool v) override { visible_ = v; }
    bool visible() const override { return visible_; }
    void setPicture(platform::Picture p) override { picture = std::move(p); }
    void setAltPicture(platform::Picture p) override { altPicture = std::move(p); }
    void setSelPicture(platform::Picture p) override { selPicture = std::move(p); }
    void setSelected(bool s) override { selected = s; ++selectedWrites; }
    void setLeft(float twips) override { left_ = twips; }
    void setTop(float twips) override { top_ = twips; }
    float left() const override { return left_; }
    float top() const override { return top_; }

    // A user's press and release on the button; only a shown button can be clicked.
    void click();

    platform::ControlDesign design;
    platform::Picture picture, altPicture, selPicture;
    bool selected = true;
    int selectedWrites = 0;

private:
    float left_, top_;
    bool visible_;
};

class FakeLabel final : public platform::Label {
public:
    explicit FakeLabel(platform::ControlDesign design) : design(std::move(design)), caption(this->design.caption), visible_(this->design.visible) {}
    void setVisible(bool v) override { visible_ = v; }
    bool visible() const override { return visible_; }
    void setCaption(const std::string& c) override { caption = c; }
    platform::ControlDesign design;
    std::string caption;

private:
    bool visible_;
};

class FakeDriveList final : public platform::DriveList {
public:
    explicit FakeDriveList(platform::ControlDesign design) : design(std::move(design)), visible_(this->design.visible) {}
    void setVisible(bool v) override { visible_ = v; }
    bool visible() const override { return visible_; }
    void setDrives(const std::vector<platform::DriveListEntry>& d) override {
        entries = d;
        ++fills;
    }
    std::string drive() const override { return current; }
    platform::ControlDesign design;
    std::vector<platform::DriveListEntry> entries;  // what the list was given to show
    int fills = 0;
    std::string current = "c: [SYSTEM]";  // what the user picked

private:
    bool visible_;
};

class FakeTextBox final : public platform::TextBox {
public:
    explicit FakeTextBox(platform::ControlDesign design) : design(std::move(design)) {}
    void setVisible(bool v) override { visible_ = v; }
    bool visible() const override { return visible_; }
    void setText(const std::string& t) override { text_ = t; }
    std::string text() const override { return text_; }
    platform::ControlDesign design;

private:
    bool visible_ = false;
    std::string text_;
};

class FakeTimer final : public platform::Timer {
public:
    void setInterval(int ms) override { interval_ = ms; }
    int interval() const override { return interval_; }
    void setEnabled(bool e) override { enabled_ = e; }
    bool enabled() const override { return enabled_; }

    bool armed() const { return enabled_ && interval_ > 0; }
    int ticks = 0;
    bool running = false;
    double dueAt = -1;  // clock time of the next tick once armed

private:
    int interval_ = 0;
    bool enabled_ = false;
};

class FakeWindow final : public platform::Window {
public:
    FakeWindow(FakePlatform& owner, const platform::WindowOptions& options) : options(options), owner_(owner) {}
    ~FakeWindow() override;

    void setCaption(const std::string& c) override { caption_ = c; }
    std::string caption() const override { return caption_; }
    void setPicture(platform::Picture p) override { picture = std::move(p); }
    void setMousePointer(platform::MousePointer p) override { pointer = p; pointerHistory.push_back(p); }
    platform::MousePointer mousePointer() const override { return pointer; }
    void setWindowState(platform::WindowState s) override { state = s; }
    platform::WindowState windowState() const override { return state; }
    std::uintptr_t handle() const override { return reinterpret_cast<std::uintptr_t>(this); }
    void show() override { shown = true; }
    void placeOnTop(int x, int y, int w, int h) override {
        shown = true;
        placement = {x, y, w, h};
    }

    void repaintNow() override;

    platform::PictureButton& addPictureButton(const platform::ControlDesign& d) override;
    platform::Label& addLabel(const platform::ControlDesign& d) override;
    platform::DriveList& addDriveList(const platform::ControlDesign& d) override;
    platform::TextBox& addTextBox(const platform::ControlDesign& d) override;
    platform::Timer& addTimer(bool enabled, int interval) override;

    FakeButton& button(const std::string& name);
    FakeLabel& label(const std::string& name);
    FakeDriveList& driveList(const std::string& name);
    FakeTextBox& textBox(const std::string& name);
    std::vector<std::unique_ptr<FakeTimer>>& timers() { return timers_; }
    // The user closes the window (Alt+F4).
    void requestClose() { if (onCloseRequest) onCloseRequest(); }

    platform::WindowOptions options;
    platform::Picture picture;
    platform::MousePointer pointer = platform::MousePointer::Default;
    std::vector<platform::MousePointer> pointerHistory;
    platform::WindowState state = platform::WindowState::Normal;
    bool shown = false;
    int broughtToFront = 0;  // by a second start of the launcher
    struct Placement { int x = 0, y = 0, width = 0, height = 0; } placement;

private:
    FakePlatform& owner_;
    std::string caption_;
    std::map<std::string, std::unique_ptr<FakeButton>> buttons_;
    std::map<std::string, std::unique_ptr<FakeLabel>> labels_;
    std::map<std::string, std::unique_ptr<FakeDriveList>> driveLists_;
    std::map<std::string, std::unique_ptr<FakeTextBox>> textBoxes_;
    std::vector<std::unique_ptr<FakeTimer>> timers_;
};

}  // namespace fake
