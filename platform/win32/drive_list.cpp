#include "platform/win32/drive_list.h"

#include <cwctype>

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

Win32DriveList::Win32DriveList(CanvasHost& host, const ControlDesign& design, int id)
    : ChildControlBase(host, design) {
    create(nullptr, 0, L"COMBOBOX", WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_CLIPSIBLINGS | CBS_DROPDOWNLIST, id);
    fill();
}

void Win32DriveList::fill() {
    const wchar_t current = currentDriveLetter();
    DWORD mask = GetLogicalDrives();
    LRESULT selected = 0;
    for (int i = 0; i < 26; ++i) {
        if ((mask & (1u << i)) == 0) continue;
        const auto letter = static_cast<wchar_t>(L'A' + i);
        LRESULT index = SendMessageW(hwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entryFor(letter).c_str()));
        if (letter == current && index >= 0) selected = index;
    }
    SendMessageW(hwnd(), CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

std::string Win32DriveList::drive() const {
    LRESULT index = SendMessageW(hwnd(), CB_GETCURSEL, 0, 0);
    if (index < 0) return {};
    LRESULT length = SendMessageW(hwnd(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(hwnd(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return narrow(text);
}

PixelRect Win32DriveList::place(const PixelRect& design) const {
    // A combo box's height includes its dropped-down list: room for eight drives.
    return {design.left, design.top, design.width, design.height * 9};
}

}  // namespace platform::win32
