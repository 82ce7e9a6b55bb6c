#pragma once
// The controls of one window as its design arranges them, whatever draws them: where each goes on
// the window's canvas, which are up, the order Tab moves through them and the z-order that follows
// it, what waits while the window is hidden, where the keyboard focus goes, and which picture a
// picture button shows. Both backends keep one per window and carry out what it decides; it asks
// the system nothing, so the backend hands it the facts only the system knows (whether the window
// is on the screen, where the focus is, whether a button is held down).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas_layout.h"
#include "platform/controls.h"

namespace canvas {

class ControlSet {
public:
    // The controls in the order they were added, from 0.
    using Id = std::size_t;

    // One control put in its place, stacked, or both, in one move of the system's.
    struct Move {
        Id control = 0;
        // To placeOf(control) on the current layout, its font sized to fontPixels(control).
        bool place = false;
        // Right below `after` in the window's z-order; at the top without one.
        bool stack = false;
        std::optional<Id> after;
        // The window is on the screen: the control is drawn anew where it lands. A hidden
        // window's controls are drawn whole as it shows.
        bool repaint = false;
    };
    using Moves = std::vector<Move>;

    // `navigates`: Tab moves between the controls, and the window gives them the keyboard focus
    // (platform::WindowOptions::navigatesControls). Otherwise the focus rules below do nothing.
    explicit ControlSet(bool navigates = false) : navigates_(navigates) {}

    bool navigates() const { return navigates_; }
    std::size_t size() const { return controls_.size(); }

    // --- the controls ---
    // A control of the design; `takesFocus`: a Tab stop. Its window is not made yet: the backend
    // makes it at once, or only when it is first needed, and says so with made().
    Id add(const platform::ControlDesign& design, bool takesFocus);
    // The control's window exists now, shown when the design says so (visible()). Its place:
    // now when the window is on the screen, otherwise as the window shows. The backend then
    // calls restack(), as for every control it adds.
    std::optional<Move> made(Id control, bool onScreen);
    bool isMade(Id control) const { return controls_[control].made; }
    const platform::ControlDesign& design(Id control) const { return controls_[control].design; }
    void setCaption(Id control, const std::string& caption) { controls_[control].design.caption = caption; }
    // The design rectangle moved (Left, Top): placed again, now or as the window shows.
    std::optional<Move> moveTo(Id control, float left, float top, bool onScreen);
    // Where the control's design rectangle lands on the window, and its font's pixel height.
    PixelRect placeOf(Id control) const;
    int fontPixels(Id control) const;
    // The made controls in the design's tab order; controls of equal index in the order added.
    std::vector<Id> tabOrder() const;
    // The set of controls or their tab order changed: the made ones are stacked in tab order (Tab
    // moves through them in z-order), now when the window is on the screen, otherwise as it shows.
    Moves restack(bool onScreen);

    // --- the window ---
    // The background picture's size, 0 x 0 for none. A new picture, even of the same size, is a
    // new background.
    void setBackground(int width, int height);
    struct Fit {
        // The window is drawn anew, background and controls.
        bool redraw = false;
        Moves moves;
    };
    // The layout for the window's client size and its background: when either changed, the whole
    // window is drawn anew, and when the canvas moved or changed scale, every made control is
    // placed again (now when the window is on the screen, otherwise as it shows).
    Fit fit(int clientWidth, int clientHeight, bool onScreen);
    const CanvasLayout& layout() const { return layout_; }
    // What waited while the window was hidden, done as it shows: each control that waits placed
    // and, when the z-order waits too, stacked in the same move.
    Moves settle(bool onScreen);

    // --- visibility ---
    bool visible(Id control) const { return controls_[control].visible; }
    struct Visibility {
        // The control had the keyboard focus and went: the window takes it.
        bool focusWindow = false;
        // The control's window is shown or hidden; the backend then calls askFirstFocus().
        bool changed = false;
    };
    // The core shows or hides a made control; `focused`: it has the keyboard focus. A hidden
    // button is no longer under the pointer.
    Visibility setVisible(Id control, bool visible, bool focused);

    // --- enabled or not ---
    bool enabled(Id control) const { return controls_[control].enabled; }
    struct Enabling {
        // The control had the keyboard focus and was disabled: the window takes it meanwhile.
        bool focusWindow = false;
        // Enabled again: the control takes back the focus its disabling gave the window. Otherwise
        // an enabled control asks, as one shown does, for the first control to take the focus.
        std::optional<Id> focus;
    };
    // The core enables or disables a control: a disabled one takes no clicks and no focus, and
    // says so to accessibility clients. `focused`: it has the keyboard focus; `focusOnWindow`:
    // the window itself has it.
    Enabling setEnabled(Id control, bool enabled, bool focused, bool focusOnWindow);

    // --- the keyboard focus ---
    // A control came up or went, or the window got the focus itself: true when the backend should
    // post itself a request to give the first control the focus, once the core is done showing
    // and hiding (`focusOnWindow`: the window itself has the focus). At most one waits at a time,
    // and none while the window is minimised.
    bool askFirstFocus(bool focusOnWindow);
    // The request arrives: the control to give the focus, as a form gives its first control the
    // focus: the first in tab order that is made, up, enabled and a Tab stop. None when the focus moved
    // elsewhere meanwhile, or the window was minimised.
    std::optional<Id> firstFocus(bool focusOnWindow);
    // The window is deactivated with the focus inside it: on `focused`, or on something of the
    // window that is none of its controls. As a dialog box does, the control keeps the focus
    // across the visit elsewhere.
    void deactivated(std::optional<Id> focused);
    // Where the keyboard focus goes as the window becomes active.
    struct Activation {
        // This control takes it back: it had it when the window was deactivated and is still up.
        std::optional<Id> control;
        // Otherwise the window takes it, and askFirstFocus() follows.
        bool focusWindow = false;
    };
    // The window is activated; `minimised`: while minimised, as the system may activate a window
    // before it restores it. A minimised window gives nothing the focus (neither rule above): Enter
    // would press a button no one sees. Its focus is settled as it comes back.
    Activation activated(bool minimised);
    // The window was minimised (true) or came back from it (false). Coming back `active`, the focus
    // goes where an activation would have put it; otherwise nowhere yet.
    Activation minimised(bool minimised, bool active);

    // --- how a picture button looks ---
    enum class Look {
        Picture,          // its normal picture
        SelectedPicture,  // its selected picture
        Plain,            // no picture: a plain push button with its caption
    };
    void setSelected(Id control, bool selected) { controls_[control].selected = selected; }
    // The pointer came over the button (true) or left it; true when that changed how it looks.
    bool setHovered(Id control, bool hovered);
    // Selected, under the pointer or held down (`pressed`), it shows its selected picture if it
    // has one; otherwise its normal picture, and with neither a plain button.
    Look look(Id control, bool pressed, bool hasPicture, bool hasSelectedPicture) const;

private:
    struct Control {
        platform::ControlDesign design;
        bool takesFocus = false;
        bool made = false;
        bool visible = false;
        bool placePending = false;
        bool selected = false;
        bool hovered = false;
        bool enabled = true;
    };
    std::optional<Move> relayout(Id control, bool onScreen);

    bool navigates_;
    std::vector<Control> controls_;
    CanvasLayout layout_{0, 0, 0, 0};
    bool stackPending_ = false;
    bool focusRequested_ = false;
    std::optional<Id> savedFocus_;
    std::optional<Id> focusBeforeDisabled_;
    bool minimised_ = false;
    int backgroundWidth_ = 0, backgroundHeight_ = 0;
    unsigned background_ = 0;  // counts the pictures given
    bool fitted_ = false;
    unsigned fittedBackground_ = 0;
    int fittedWidth_ = 0, fittedHeight_ = 0;
};

}  // namespace canvas
