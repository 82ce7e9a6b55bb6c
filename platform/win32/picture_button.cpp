#include "platform/win32/picture_button.h"

namespace platform::win32 {

Win32PictureButton::Win32PictureButton(CanvasHost& host, const ControlDesign& design, int id)
    : ChildControlBase(host, design, true) {
    // The caption is the window text: the name screen readers announce for the button. Made when
    // first shown: a level leaves some subjects out, and the Download edition never shows OK.
    createWhenNeeded({.target = this,
                      .subclassed = true,
                      .className = L"BUTTON",
                      .style = WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS | BS_OWNERDRAW,
                      .id = id});
}

void Win32PictureButton::setVisible(bool visible) {
    if (!visible && hwnd() != nullptr) {
        if (GetCapture() == hwnd()) ReleaseCapture();
        SendMessageW(hwnd(), BM_SETSTATE, FALSE, 0);
    }
    show(visible);
}

void Win32PictureButton::setPicture(Picture picture) {
    picture_ = std::move(picture);
    redraw();
}

// Held for the members' sake; the normal picture is what shows.
void Win32PictureButton::setAltPicture(Picture picture) { altPicture_ = std::move(picture); }

void Win32PictureButton::setSelPicture(Picture picture) {
    selPicture_ = std::move(picture);
    redraw();
}

void Win32PictureButton::setSelected(bool selected) {
    host_.controls().setSelected(id(), selected);
    redraw();
}

void Win32PictureButton::setEnabled(bool enabled) {
    const HWND focus = GetFocus();
    const bool made = hwnd() != nullptr;
    const auto change = host_.controls().setEnabled(id(), enabled, made && focus == hwnd(), focus == host_.hwnd());
    if (!made) return;  // made as the control set says, enabled or not
    // The window holds the focus meanwhile: the system would leave it with no window at all.
    if (change.focusWindow) SetFocus(host_.hwnd());
    EnableWindow(hwnd(), enabled ? TRUE : FALSE);
    if (change.focus)
        SetFocus(hwnd());
    else if (enabled)
        host_.controlShownOrHidden();  // the first control may take the focus now
}

void Win32PictureButton::setLeft(float twips) { moveTo(twips, design().top); }

void Win32PictureButton::setTop(float twips) { moveTo(design().left, twips); }

// Held down by the mouse with the pointer over it, or by the space bar: the system keeps it.
bool Win32PictureButton::pressed() const {
    return hwnd() != nullptr && (SendMessageW(hwnd(), BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

void Win32PictureButton::drawPicture(Dib& surface, const Image& picture, const RECT& client) {
    GdiFlush();
    // The button images are drawn at the button's design size, so they fill its rectangle.
    canvas::scaleImagePart(picture, client.right, client.bottom, canvas::PixelRect{0, 0, client.right, client.bottom},
                   [&](int y, const std::uint32_t* row) { canvas::drawRowOver(surface.row(y), row, client.right); });
}

void Win32PictureButton::draw(Dib& surface, const RECT& client) {
    const bool held = pressed();
    HDC memory = surface.dc();
    switch (host_.controls().look(id(), held, picture_ != nullptr, selPicture_ != nullptr)) {
    case canvas::ControlSet::Look::SelectedPicture:
        drawPicture(surface, *selPicture_, client);
        break;
    case canvas::ControlSet::Look::Picture:
        drawPicture(surface, *picture_, client);
        break;
    case canvas::ControlSet::Look::Plain: {
        // No picture: a plain push button with its caption.
        RECT face = client;
        DrawFrameControl(memory, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (held ? DFCS_PUSHED : 0));
        drawCaption(memory, face, GetSysColor(COLOR_BTNTEXT), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
    }
    }
    // The focus mark shows once the keyboard is in use, as the system's controls show theirs.
    const bool hideFocus = (SendMessageW(hwnd(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
    if (GetFocus() == hwnd() && !hideFocus) {
        // A 2-pixel black-and-white dotted mark: visible over light and dark pictures alike.
        HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(memory, pen);
        HGDIOBJ oldBrush = SelectObject(memory, GetStockObject(NULL_BRUSH));
        SetBkMode(memory, OPAQUE);
        SetBkColor(memory, RGB(255, 255, 255));
        for (int inset = 1; inset <= 2; ++inset)
            Rectangle(memory, inset, inset, client.right - inset, client.bottom - inset);
        SelectObject(memory, oldBrush);
        SelectObject(memory, oldPen);
        DeleteObject(pen);
    }
}

void Win32PictureButton::click() {
    // The handler may end the process or destroy this button: touch nothing afterwards.
    std::function<void()> handler = onClick;
    if (handler) handler();
}

void Win32PictureButton::approach() {
    std::function<void()> handler = onApproach;
    if (handler) handler();
}

void Win32PictureButton::notified(WORD code) {
    if (code == BN_CLICKED && visible()) click();
}

// The button asks for its face whenever its state changes; it is drawn in one go with the
// window's background beneath it, at the next paint.
void Win32PictureButton::drawRequested(UINT action) {
    if (action == ODA_FOCUS)
        focusChanged();
    else
        redraw();
}

void Win32PictureButton::focusChanged() {
    // With the marks hidden (a start by mouse) the face is the same: no paint, as the window's
    // first control takes the focus while the menu is first drawn.
    if (hwnd() != nullptr && (SendMessageW(hwnd(), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0) redraw();
}

void Win32PictureButton::redraw() {
    // Not made yet: it is drawn as it is shown. (A null window would invalidate every window.)
    if (hwnd() != nullptr) InvalidateRect(hwnd(), nullptr, FALSE);
}

LRESULT Win32PictureButton::handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return paintOverBackdrop([this](Dib& surface, const RECT& client) { draw(surface, client); });
    case WM_MOUSEMOVE:
        if (host_.controls().setHovered(id(), true)) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
            TrackMouseEvent(&track);
            InvalidateRect(hwnd, nullptr, FALSE);
            approach();
        }
        break;
    case WM_MOUSELEAVE:
        host_.controls().setHovered(id(), false);
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_SETFOCUS:
        // From another control: the keyboard moves through the buttons. The window's own first
        // focus at start (from the window itself, or from nowhere) is not a step towards a click.
        if (wParam != 0 && GetParent(reinterpret_cast<HWND>(wParam)) == GetParent(hwnd)) approach();
        focusChanged();
        break;
    case WM_KILLFOCUS:
        focusChanged();
        break;
    case WM_UPDATEUISTATE:
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_GETDLGCODE: {
        // Enter presses the focused button too, as on the subject menu's original buttons; Tab
        // stays with the window's keyboard navigation.
        auto* msg = reinterpret_cast<const MSG*>(lParam);
        const LRESULT code = defaultHandling(hwnd, message, wParam, lParam);
        if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return code | DLGC_WANTMESSAGE;
        return code;
    }
    case WM_KEYDOWN:
        approach();
        if (wParam == VK_RETURN) {
            if ((lParam & (1 << 30)) == 0) click();
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == L'\r') return 0;
        break;
    default:
        break;
    }
    return defaultHandling(hwnd, message, wParam, lParam);
}

}  // namespace platform::win32
