#include "platform/win32/drive_list.h"

#include <cwctype>

#include "platform/win32/text.h"

namespace platform::win32 {
namespace {

// "c: [SYSTEM]", or "e:" for a drive given without its label.
std::wstring entryFor(const DriveListEntry& drive) {
    std::wstring entry{static_cast<wchar_t>(std::towlower(static_cast<wchar_t>(drive.letter))), L':'};
    if (!drive.label.empty()) entry += L" [" + widen(drive.label) + L"]";
    return entry;
}

wchar_t currentDriveLetter() {
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD n = GetCurrentDirectoryW(MAX_PATH + 1, folder);
    if (n >= 2 && n <= MAX_PATH && folder[1] == L':') return static_cast<wchar_t>(std::towupper(folder[0]));
    return 0;
}

}  // namespace

Win32DriveList::Win32DriveList(CanvasHost& host, const ControlDesign& design, int id)
    : ChildControlBase(host, design, true) {
    // Only the drive picker shows it: most runs never need it, and a combo box with its drop-down
    // list is the costliest control to make. It takes the system's current look.
    createWhenNeeded({.className = L"COMBOBOX",
                      .style = WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | CBS_DROPDOWNLIST,
                      .id = id,
                      .currentLook = true});
}

void Win32DriveList::setDrives(const std::vector<DriveListEntry>& drives) {
    ensureCreated();
    SendMessageW(hwnd(), CB_RESETCONTENT, 0, 0);
    const wchar_t current = currentDriveLetter();
    LRESULT selected = 0;
    for (const DriveListEntry& drive : drives) {
        LRESULT index = SendMessageW(hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entryFor(drive).c_str()));
        if (static_cast<wchar_t>(drive.letter) == current && index >= 0) selected = index;
    }
    SendMessageW(hwnd(), CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

void Win32DriveList::setLabel(char letter, const std::string& label) {
    ensureCreated();
    const wchar_t wanted = static_cast<wchar_t>(std::towlower(static_cast<wchar_t>(letter)));
    const LRESULT count = SendMessageW(hwnd(), CB_GETCOUNT, 0, 0);
    const LRESULT current = SendMessageW(hwnd(), CB_GETCURSEL, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(hwnd(), CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 2) continue;
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        if (text[0] != wanted || text[1] != L':') continue;
        // Replaced in its place; the entry the user is on stays the current one.
        SendMessageW(hwnd(), CB_DELETESTRING, static_cast<WPARAM>(i), 0);
        SendMessageW(hwnd(), CB_INSERTSTRING, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(entryFor({letter, label}).c_str()));
        if (current == i) SendMessageW(hwnd(), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return;
    }
}

std::string Win32DriveList::drive() const {
    ensureCreated();
    LRESULT index = SendMessageW(hwnd(), CB_GETCURSEL, 0, 0);
    if (index < 0) return {};
    LRESULT length = SendMessageW(hwnd(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return narrow(text);
}

canvas::PixelRect Win32DriveList::place(const canvas::PixelRect& design) const {
    // A combo box's height includes its dropped-down list: room for eight drives.
    return {design.left, design.top, design.width, design.height * 9};
}

}  // namespace platform::win32
