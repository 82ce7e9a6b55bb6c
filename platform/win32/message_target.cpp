#include "platform/win32/message_target.h"

#include <exception>
#include <set>

#include "platform/error.h"
#include "platform/win32/current_look.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {
namespace {

// An error that escapes a handler would otherwise unwind into the system's message dispatch.
LRESULT deliver(MessageTarget* target, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return target->handleMessage(hwnd, message, wParam, lParam);
    } catch (const std::exception& e) {
        failHard(e.what(), GetAncestor(hwnd, GA_ROOT));
    } catch (...) {
        failHard("An unexpected error occurred.", GetAncestor(hwnd, GA_ROOT));
    }
}

// A window whose client area is all of it has no frame to draw. The system's own answer to
// WM_NCPAINT would still make a device context for it, to draw nothing, at the first paint after
// each show or move.
bool frameless(HWND hwnd) {
    RECT window{}, client{};
    if (!GetWindowRect(hwnd, &window) || !GetClientRect(hwnd, &client)) return false;
    return window.right - window.left == client.right && window.bottom - window.top == client.bottom;
}

LRESULT CALLBACK routeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCPAINT && frameless(hwnd)) return 0;
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* target = reinterpret_cast<MessageTarget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (target == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return deliver(target, hwnd, message, wParam, lParam);
}

// The window procedure of the system class a subclassed window was created with.
constexpr wchar_t kClassProcedure[] = L"TavimoClassProcedure";

LRESULT CALLBACK routeSubclassed(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCPAINT && frameless(hwnd)) return 0;
    auto* target = reinterpret_cast<MessageTarget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    auto original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kClassProcedure));
    if (message == WM_NCDESTROY) {
        RemovePropW(hwnd, kClassProcedure);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        return CallWindowProcW(original, hwnd, message, wParam, lParam);
    }
    if (target == nullptr) return CallWindowProcW(original, hwnd, message, wParam, lParam);
    return deliver(target, hwnd, message, wParam, lParam);
}

}  // namespace

LRESULT MessageTarget::defaultHandling(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto original = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kClassProcedure));
    if (original != nullptr) return CallWindowProcW(original, hwnd, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void subclassTarget(HWND hwnd, MessageTarget* target) {
    SetPropW(hwnd, kClassProcedure, reinterpret_cast<HANDLE>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)));
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(target));
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(routeSubclassed));
}

void registerTargetClass(const wchar_t* className, UINT style, HCURSOR cursor, HICON icon) {
    static std::set<std::wstring> registered;
    if (!registered.insert(className).second) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = routeMessage;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = cursor;
    wc.hIcon = icon;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
}

HWND createTargetWindow(MessageTarget* target, DWORD exStyle, const wchar_t* className, const std::wstring& text,
                        DWORD style, int x, int y, int width, int height, HWND parent, int id) {
    HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), style, x, y, width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), target);
    if (hwnd == nullptr) {
        const DWORD code = GetLastError();  // before anything else can set it
        const std::string name = narrow(std::wstring(className));
        std::string why = systemMessage(code, name);
        throw Error("Cannot create a window of class " + name + ": " + why);
    }
    return hwnd;
}

void destroyTargetWindow(HWND hwnd) {
    if (hwnd == nullptr) return;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
}

namespace {
std::wstring& failureCaption() {
    static std::wstring caption;
    return caption;
}
}  // namespace

void setFailureCaption(const std::string& caption) { failureCaption() = widen(caption); }

int showMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
    // Owned: above its owner, which it disables while it is up. Without one it disables every
    // window of the thread instead, so that none can cover it.
    if (owner == nullptr) flags |= MB_TASKMODAL;
    // A box's own loop ends at a quit message, as every modal loop must, so one already posted
    // (the launcher window destroyed by the error being reported) would close it unseen.
    MSG quit;
    const bool quitPosted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    int pressed;
    {
        const CurrentLook look;  // the box's buttons
        pressed = MessageBoxW(owner, text.c_str(), caption.c_str(), flags | MB_SETFOREGROUND);
    }
    if (quitPosted) PostQuitMessage(static_cast<int>(quit.wParam));
    return pressed;
}

void failHard(const std::string& what, HWND owner) {
    showMessageBox(owner, widen(what), failureCaption(), MB_OK | MB_ICONSTOP);
    exitProcess(1);
}

}  // namespace platform::win32
