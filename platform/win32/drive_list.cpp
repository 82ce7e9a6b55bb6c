#include "platform/win32/drive_list.h"

#include <cwctype>

#include "platform/error.h"
#include "platform/win32/text.h"

namespace platform::win32 {
namespace {

// "c:" or "e: [LEVEL5]": how the drive list has always shown a drive.
std::wstring entryFor(wchar_t letter) {
    std::wstring entry{static_cast<wchar_t>(std::towlower(letter)), L':'};
    const wchar_t root[] = {letter, L':', L'\\', 0};
    UINT type = GetDriveTypeW(root);
    // Probing a floppy drive is slow and noisy; its label is not worth it.
    if (type == DRIVE_REMOVABLE && (letter == L'A' || letter == L'B')) return entry;
    wchar_t label[MAX_PATH + 1] = {};
    if (GetVolumeInformationW(root, label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr, 0) && label[0] != 0)
        entry += L" [" + std::wstring(label) + L"]";
    return entry;
}

wchar_t currentDriveLetter() {
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, folder);
    if (n >= 2 && n <= MAX_PATH && folder[1] == L':') return static_cast<wchar_t>(std::towupper(folder[0]));
    return 0;
}

}  // namespace

Win32DriveList::Win32DriveList(CanvasHost& host, const ControlDesign& design, int id) : host_(host), design_(design) {
    hwnd_ = CreateWindowExW(0, L"COMBOBOX", widen(design.caption).c_str(),
                            WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | CBS_DROPDOWNLIST, 0, 0, 0, 0,
                            host.hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                            nullptr);
    if (hwnd_ == nullptr) throw Error("Cannot create the drive list: " + systemMessage(GetLastError()));
    relayout();
    fill();
    if (design.visible) ShowWindow(hwnd_, SW_SHOWNA);
}

Win32DriveList::~Win32DriveList() {
    DestroyWindow(hwnd_);
    if (font_ != nullptr) DeleteObject(font_);
}

void Win32DriveList::fill() {
    const wchar_t current = currentDriveLetter();
    DWORD mask = GetLogicalDrives();
    LRESULT selected = 0;
    for (int i = 0; i < 26; ++i) {
        if ((mask & (1u << i)) == 0) continue;
        const auto letter = static_cast<wchar_t>(L'A' + i);
        LRESULT index = SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entryFor(letter).c_str()));
        if (letter == current && index >= 0) selected = index;
    }
    SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void Win32DriveList::setVisible(bool visible) {
    if (!visible && GetFocus() == hwnd_) SetFocus(host_.hwnd());
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

bool Win32DriveList::visible() const { return (GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }

std::string Win32DriveList::drive() const {
    LRESULT index = SendMessageW(hwnd_, CB_GETCURSEL, 0, 0);
    if (index < 0) return {};
    LRESULT length = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return narrow(text);
}

void Win32DriveList::relayout() {
    const CanvasLayout& layout = host_.layout();
    PixelRect r = layout.rect(design_.left, design_.top, design_.width, design_.height);
    if (font_ != nullptr) DeleteObject(font_);
    font_ = createDesignFont(design_.font, layout);
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    // A combo box's height includes its dropped-down list: room for eight drives.
    SetWindowPos(hwnd_, nullptr, r.left, r.top, r.width, r.height * 9, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace platform::win32
