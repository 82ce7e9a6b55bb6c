#include "platform/win32/message_target.h"

#include <exception>
#include <set>

#include "platform/error.h"
#include "platform/win32/text.h"

namespace platform::win32 {
namespace {

LRESULT CALLBACK routeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* target = reinterpret_cast<MessageTarget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (target == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        return target->handleMessage(hwnd, message, wParam, lParam);
    } catch (const std::exception& e) {
        failHard(e.what());
    } catch (...) {
        failHard("An unexpected error occurred.");
    }
}

}  // namespace

void registerTargetClass(const wchar_t* className, UINT style, HCURSOR cursor) {
    static std::set<std::wstring> registered;
    if (!registered.insert(className).second) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = routeMessage;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = cursor;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
}

HWND createTargetWindow(MessageTarget* target, DWORD exStyle, const wchar_t* className, const std::wstring& text,
                        DWORD style, int x, int y, int width, int height, HWND parent, int id) {
    HWND hwnd = CreateWindowExW(exStyle, className, text.c_str(), style, x, y, width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), target);
    if (hwnd == nullptr) {
        std::string why = systemMessage(GetLastError());
        throw Error("Cannot create a window of class " + narrow(std::wstring(className)) + ": " + why);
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

void failHard(const std::string& what) {
    MessageBoxW(GetActiveWindow(), widen(what).c_str(), failureCaption().c_str(),
                MB_OK | MB_ICONSTOP | MB_SETFOREGROUND);
    ExitProcess(1);
}

}  // namespace platform::win32
