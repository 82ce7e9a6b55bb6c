#pragma once
// Routes window messages to C++ objects and keeps exceptions from crossing into the system.
#include <windows.h>

#include <string>

namespace platform::win32 {

class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    // What the window's class does with a message the target leaves alone: the system class's own
    // handling for a window of a system class (see subclassTarget), DefWindowProc otherwise.
    static LRESULT defaultHandling(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};

// Registers a window class whose messages go to the MessageTarget given at creation. Once per name.
void registerTargetClass(const wchar_t* className, UINT style, HCURSOR cursor, HICON icon = nullptr);

HWND createTargetWindow(MessageTarget* target, DWORD exStyle, const wchar_t* className, const std::wstring& text,
                        DWORD style, int x, int y, int width, int height, HWND parent, int id);

// Routes the messages of a window of a system class (a "Button") to `target` first, which passes
// what it leaves alone on with MessageTarget::defaultHandling.
void subclassTarget(HWND hwnd, MessageTarget* target);

// Detaches the object from its window and destroys the window; no message reaches the object afterwards.
void destroyTargetWindow(HWND hwnd);

// Answers WM_PAINT: `paint(dc, area)` draws the part of the window that needs it.
template <class Paint>
LRESULT paintWith(HWND hwnd, Paint&& paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paint(dc, ps.rcPaint);
    EndPaint(hwnd, &ps);
    return 0;
}

// The caption of failHard's box; the entry point sets it before anything can fail.
void setFailureCaption(const std::string& caption);
// The system message box, owned by `owner` (null: modal to every window of the thread); returns the
// button pressed (IDOK, IDRETRY, ...). A quit message already posted waits until the box is closed
// instead of closing it.
int showMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags);

// Last resort for an error that reached the message dispatcher: say what it was over `owner`,
// the top-level window whose message failed, then end.
[[noreturn]] void failHard(const std::string& what, HWND owner = nullptr);

}  // namespace platform::win32
