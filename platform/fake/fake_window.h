#pragma once
// Windows and controls of the fake machine: they keep what the core set so tests can read it, and
// arrange their controls with the same control set as the Win32 backend, recording its moves and
// where the keyboard focus goes.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/control_set.h"
#include "platform/window.h"

namespace fake {

class FakePlatform;
class FakeWindow;

// What every fake control shares: its place in its window's control set.
class FakeControl {
public:
    const canvas::ControlSet::Id id;

protected:
    FakeControl(FakeWindow& window, const platform::ControlDesign& design, bool takesFocus);
    void show(bool visible);
    bool shown() const;

    FakeWindow& window_;
};

class FakeButton final : public platform::PictureButton, public FakeControl {
public:
    FakeButton(FakeWindow& window, platform::ControlDesign design)
        : FakeControl(window, design, true), design(std::move(design)) {}
    void setVisible(bool v) override;
    bool visible() const override { return shown(); }
    void setPicture(platform::Picture p) override { picture = std::move(p); }
    void setAltPicture(platform::Picture p) override { altPicture = std::move(p); }
    void setSelPicture(platform::Picture p) override { selPicture = std::move(p); }
    void setSelected(bool s) override;
    void setEnabled(bool e) override;
    bool enabled() const override;
    void setLeft(float twips) override;
    void setTop(float twips) override;
    float left() const override;
    float top() const override;

    // A user's press and release on the button; only a shown, enabled button can be clicked, and
    // only while the machine takes the user's input.
    void click();
    // An accessibility client invokes the button (BM_CLICK, as a screen reader, speech recognition
    // or switch access sends it): it reaches a shown button's handler whatever holds the user's
    // input back, and whether the button is enabled or not.
    void invoke();
    // The pointer comes over the button (true) or leaves it; the user holds it down or lets go.
    void hover(bool over);
    void hold(bool down) { held_ = down; }
    // Tells the handler a click may follow, as hovering and focusing do.
    void approach();
    // What the button shows now.
    canvas::ControlSet::Look look() const;

    platform::ControlDesign design;  // as added
    platform::Picture picture, altPicture, selPicture;
    int selectedWrites = 0;

private:
    bool held_ = false;
};

class FakeLabel final : public platform::Label, public FakeControl {
public:
    FakeLabel(FakeWindow& window, platform::ControlDesign design)
        : FakeControl(window, design, false), design(std::move(design)), caption(this->design.caption) {}
    void setVisible(bool v) override { show(v); }
    bool visible() const override { return shown(); }
    void setCaption(const std::string& c) override;
    platform::ControlDesign design;
    std::string caption;
};

// Made when first shown or asked for its content, as the Win32 backend makes its list.
class FakeDriveList final : public platform::DriveList, public FakeControl {
public:
    FakeDriveList(FakeWindow& window, platform::ControlDesign design)
        : FakeControl(window, design, true), design(std::move(design)) {}
    void setVisible(bool v) override;
    bool visible() const override { return shown(); }
    void setDrives(const std::vector<platform::DriveListEntry>& d) override;
    void setLabel(char letter, const std::string& label) override;
    std::string drive() const override;
    platform::ControlDesign design;
    std::vector<platform::DriveListEntry> entries;  // what the list shows
    std::vector<platform::DriveListEntry> given;    // what it was last filled with, before labels came in later
    int fills = 0;
    double filledAt = -1;  // the clock when it was last filled
    int labelsFilledIn = 0;
    std::string current = "c: [SYSTEM]";  // what the user picked

private:
    void ensureMade() const;
};

class FakeTextBox final : public platform::TextBox, public FakeControl {
public:
    FakeTextBox(FakeWindow& window, platform::ControlDesign design)
        : FakeControl(window, design, true), design(std::move(design)) {}
    void setVisible(bool v) override { show(v); }
    bool visible() const override { return shown(); }
    void setText(const std::string& t) override { text_ = t; }
    std::string text() const override { return text_; }
    platform::ControlDesign design;

private:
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
    FakeWindow(FakePlatform& owner, const platform::WindowOptions& options);
    ~FakeWindow() override;

    void setCaption(const std::string& c) override { caption_ = c; }
    std::string caption() const override { return caption_; }
    void setPicture(platform::Picture p) override;
    void setMousePointer(platform::MousePointer p) override { pointer = p; pointerHistory.push_back(p); }
    platform::MousePointer mousePointer() const override { return pointer; }
    void setWindowState(platform::WindowState s) override;
    platform::WindowState windowState() const override { return state; }
    std::uintptr_t handle() const override { return reinterpret_cast<std::uintptr_t>(this); }
    void show() override;
    void placeOnTop(int x, int y, int w, int h) override;
    void moveAndSize(int x, int y, int w, int h) override;
    bool inForeground() const override { return active_; }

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
    FakePlatform& platform() const { return owner_; }

    // --- the controls, as the window's control set arranges them ---
    canvas::ControlSet& controls() { return controls_; }
    // The made controls' names in z-order, top first, as the moves left them.
    std::vector<std::string> zOrder() const;
    // What the moves did to a control: how often it was placed, placed and stacked in one move,
    // and drawn anew where it landed.
    struct Moves {
        int placed = 0;
        int placedAndStacked = 0;
        int repainted = 0;
    };
    Moves moves(const std::string& name) const;
    // Whether this is the active window, and the name of the control with the keyboard focus
    // ("" for none: the window itself, or elsewhere when it is not active).
    bool active() const { return active_; }
    std::string focused() const;
    // The user moves the focus to a control of the active window (Tab, a click).
    void focusOn(const std::string& name);
    // The window loses or gets the activation (another window comes up over it, and goes);
    // `minimised`: the system activates it while it is minimised.
    void deactivate();
    void activate(bool minimised = false);
    // The user minimises the window (the system activates another one) and brings it back.
    void minimise();
    void restore();
    // Runs what the window posted itself (the first control's focus); true when there was any.
    bool runPosted();
    bool hasPosted() const { return focusRequested_; }

    // Called by the controls.
    void made(canvas::ControlSet::Id id);
    void moveControl(canvas::ControlSet::Id id, float left, float top);
    void showControl(canvas::ControlSet::Id id, bool visible);
    void enableControl(canvas::ControlSet::Id id, bool enabled);

    platform::WindowOptions options;
    platform::Picture picture;
    platform::MousePointer pointer = platform::MousePointer::Default;
    std::vector<platform::MousePointer> pointerHistory;
    platform::WindowState state = platform::WindowState::Normal;
    bool shown = false;
    int broughtToFront = 0;  // by a second start of the launcher
    struct Placement { int x = 0, y = 0, width = 0, height = 0; } placement;

private:
    void resize(int width, int height);
    void apply(const canvas::ControlSet::Moves& moves);
    void focus(const canvas::ControlSet::Activation& activation);
    void controlShownOrHidden();
    canvas::ControlSet::Id idOf(const std::string& name) const;

    FakePlatform& owner_;
    std::string caption_;
    canvas::ControlSet controls_;
    int width_ = 0, height_ = 0;
    std::vector<canvas::ControlSet::Id> zOrder_;
    std::map<canvas::ControlSet::Id, Moves> moves_;
    bool active_ = false;
    std::optional<canvas::ControlSet::Id> focus_;  // none: the window itself, when active
    bool focusRequested_ = false;
    std::map<std::string, std::unique_ptr<FakeButton>> buttons_;
    std::map<std::string, std::unique_ptr<FakeLabel>> labels_;
    std::map<std::string, std::unique_ptr<FakeDriveList>> driveLists_;
    std::map<std::string, std::unique_ptr<FakeTextBox>> textBoxes_;
    std::vector<std::unique_ptr<FakeTimer>> timers_;
};

}  // namespace fake
