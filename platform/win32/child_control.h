#pragma once
// A control placed on a window: a child window laid out from its design on the window's canvas,
// in the design's font, where and when the window's control set says.
#include <windows.h>

#include <functional>
#include <memory>

#include "platform/controls.h"
#include "platform/win32/canvas_host.h"
#include "platform/win32/message_target.h"

namespace platform::win32 {

class ChildControl {
public:
    virtual ~ChildControl();  // destroys the window and the font
    ChildControl(const ChildControl&) = delete;
    ChildControl& operator=(const ChildControl&) = delete;

    HWND hwnd() const { return hwnd_; }
    canvas::ControlSet::Id id() const { return id_; }
    // Carries out a move the control set decided, in one SetWindowPos: placed (its font sized
    // for the layout), stacked below `after` (HWND_TOP: first), or both.
    void apply(const canvas::ControlSet::Move& move, HWND after);
    // A notification the control sent its window (WM_COMMAND), and its owner-draw request
    // (WM_DRAWITEM, with what changed: ODA_DRAWENTIRE, ODA_SELECT or ODA_FOCUS), handed back to it.
    virtual void notified(WORD /*code*/) {}
    virtual void drawRequested(UINT /*action*/) {}

protected:
    // Joins the window's control set; `takesFocus`: a Tab stop.
    ChildControl(CanvasHost& host, const ControlDesign& design, bool takesFocus);

    // The control's window, with the design's caption as its text, laid out and shown when the
    // design says so; made at once when the design shows it. A control hidden until the core
    // shows it (some never are in a run: the drive picker's, the subjects a level leaves out, the
    // record's mirrors) is made when it is first shown or asked for what only its window holds, so
    // that a window never needed is never made. Until then hwnd() is null and the control keeps its
    // state in the control set (enabled or not, caption) and in members of its own (pictures, text).
    // `target` gets the messages of a class of our own; for a system class it is null (the system
    // control then draws in the font it is sent) or, `subclassed`, it draws the control and sees
    // its messages first, the system providing behaviour and accessibility. `currentLook`: made in
    // the system's current look (current_look.h).
    struct WhenNeeded {
        MessageTarget* target = nullptr;
        bool subclassed = false;
        DWORD exStyle = 0;
        const wchar_t* className = nullptr;
        DWORD style = 0;
        int id = 0;
        bool currentLook = false;
    };
    void createWhenNeeded(const WhenNeeded& how);
    // Makes a control created "when needed" now; hwnd() is valid afterwards.
    void ensureCreated() const;
    // Its window was made when needed: what the control kept meanwhile goes to it.
    virtual void madeLate() {}
    // Shows or hides the control as the control set says, the keyboard focus included.
    void show(bool visible);
    bool shown() const { return host_.controls().visible(id_); }
    const ControlDesign& design() const { return host_.controls().design(id_); }
    // The design rectangle moved: the control goes there, now or as the window shows.
    void moveTo(float left, float top);
    // The pixel rectangle the window takes for its design rectangle.
    virtual canvas::PixelRect place(const canvas::PixelRect& design) const { return design; }

    // Answers WM_PAINT of an own-drawn control off screen, so it never flickers: what lies beneath
    // it on the window, then `draw` over that, then one copy to the screen. The surface `draw`
    // gets may be larger than the control: only `client` is the control's.
    LRESULT paintOverBackdrop(const std::function<void(Dib& surface, const RECT& client)>& draw);
    // The caption in the design's font, transparently over what is already drawn.
    void drawCaption(HDC dc, RECT area, COLORREF colour, UINT format) const;

    CanvasHost& host_;

private:
    // The window exists: laid out and shown as the control set says.
    void made();
    // The design's font at the layout's size, made again only when that size changed.
    void useDesignFont();
    // The window is right below `after` (HWND_TOP: first) in the z-order already.
    bool stackedBelow(HWND after) const;

    canvas::ControlSet::Id id_;
    mutable HWND hwnd_ = nullptr;
    mutable WhenNeeded deferred_;
    bool drawsItself_ = false;
    HFONT font_ = nullptr;
    int fontPixels_ = 0;
};

// The members of the control interface that every control answers the same way.
template <class Interface>
class ChildControlBase : public Interface, public ChildControl {
public:
    void setVisible(bool visible) override { show(visible); }
    bool visible() const override { return shown(); }

protected:
    using ChildControl::ChildControl;
};

}  // namespace platform::win32
