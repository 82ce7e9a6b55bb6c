#pragma once
// A control placed on a window: a child window laid out from its design on the window's canvas,
// in the design's font, both rescaled whenever the window's layout changes.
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
    int tabIndex() const { return design_.tabIndex; }
    // Places the control and sizes its font for the window's layout; later, as the window shows,
    // when the window is hidden.
    void relayout();
    // Where a control goes in its window's z-order: below `after` (HWND_TOP: first).
    struct StackPlace {
        HWND after;
    };
    // The layout put off while the window was hidden, done now; `stack`, when given, stacks the
    // control in the same move.
    void settleLayout(const StackPlace* stack = nullptr);
    // A notification the control sent its window (WM_COMMAND), and its owner-draw request
    // (WM_DRAWITEM), handed back to it.
    virtual void notified(WORD /*code*/) {}
    virtual void drawRequested() {}

protected:
    ChildControl(CanvasHost& host, const ControlDesign& design) : host_(host), design_(design) {}

    // Creates the window with the design's caption as its text, lays it out and shows it when the
    // design says so. `target` gets the messages of a class of our own; null for a system class,
    // which then draws in the font it is sent.
    void create(MessageTarget* target, DWORD exStyle, const wchar_t* className, DWORD style, int id);
    // A window of a system class (whose behaviour and accessibility the system provides) that
    // `target` draws and whose messages it sees first.
    void createSubclassed(MessageTarget* target, DWORD exStyle, const wchar_t* systemClass, DWORD style, int id);
    // The same for a control of a system class that stays hidden in most runs, made when it is
    // first shown or asked for its content: a window that is never needed is never made.
    void createWhenNeeded(DWORD exStyle, const wchar_t* className, DWORD style, int id);
    // Makes a control created "when needed" now; hwnd() is valid afterwards.
    void ensureCreated() const;
    // Hiding a control that has the keyboard focus hands the focus to the window.
    void show(bool visible);
    bool shown() const;
    // The pixel rectangle the window takes for its design rectangle.
    virtual canvas::PixelRect place(const canvas::PixelRect& design) const { return design; }

    // Answers WM_PAINT of an own-drawn control off screen, so it never flickers: what lies beneath
    // it on the window, then `draw` over that, then one copy to the screen. The surface `draw`
    // gets may be larger than the control: only `client` is the control's.
    LRESULT paintOverBackdrop(const std::function<void(Dib& surface, const RECT& client)>& draw);
    // The caption in the design's font, transparently over what is already drawn.
    void drawCaption(HDC dc, RECT area, COLORREF colour, UINT format) const;

    CanvasHost& host_;
    ControlDesign design_;

private:
    struct Deferred {
        DWORD exStyle = 0;
        const wchar_t* className = nullptr;
        DWORD style = 0;
        int id = 0;
    };
    mutable HWND hwnd_ = nullptr;
    mutable Deferred deferred_;
    void layOut(const StackPlace* stack = nullptr);
    bool drawsItself_ = false;
    bool layoutPending_ = false;
    HFONT font_ = nullptr;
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
