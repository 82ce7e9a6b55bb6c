#include "platform/win32/child_control.h"

#include <optional>

#include "platform/win32/current_look.h"
#include "platform/win32/text.h"

namespace platform::win32 {
namespace {

HFONT createDesignFont(const FontSpec& font, int pixels) {
    LOGFONTW logfont{};
    logfont.lfHeight = -pixels;  // negative: character height, as points are
    logfont.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    logfont.lfCharSet = DEFAULT_CHARSET;
    logfont.lfQuality = CLEARTYPE_QUALITY;
    std::wstring face = widen(font.face.empty() ? std::string("Arial") : font.face);
    wcsncpy(logfont.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&logfont);
}

}  // namespace

bool windowCovers(HWND hwnd, const canvas::PixelRect& r) {
    RECT now{};
    if (!GetWindowRect(hwnd, &now)) return false;
    if (HWND parent = GetParent(hwnd); parent != nullptr && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0)
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&now), 2);
    return now.left == r.left && now.top == r.top && now.right - now.left == r.width && now.bottom - now.top == r.height;
}

ChildControl::ChildControl(CanvasHost& host, const ControlDesign& design, bool takesFocus)
    : host_(host), id_(host.controls().add(design, takesFocus)) {}

ChildControl::~ChildControl() {
    destroyTargetWindow(hwnd_);
    if (font_ != nullptr) DeleteObject(font_);
}

void ChildControl::made() {
    useDesignFont();
    if (auto move = host_.controls().made(id_, host_.onScreen())) apply(*move, nullptr);
    if (shown()) ShowWindow(hwnd_, SW_SHOWNA);
}

void ChildControl::useDesignFont() {
    const int pixels = host_.controls().fontPixels(id_);
    if (font_ != nullptr && pixels == fontPixels_) return;
    HFONT old = font_;
    font_ = createDesignFont(design().font, pixels);
    fontPixels_ = pixels;
    // A system control keeps drawing with the font it has until it is given the next.
    if (!drawsItself_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (old != nullptr) DeleteObject(old);
}

bool ChildControl::stackedBelow(HWND after) const {
    const HWND above = GetWindow(hwnd_, GW_HWNDPREV);
    return after == HWND_TOP ? above == nullptr : above == after;
}

void ChildControl::createWhenNeeded(const WhenNeeded& how) {
    deferred_ = how;
    // Only a hidden control waits: one the design shows is made at once.
    if (design().visible) ensureCreated();
}

void ChildControl::ensureCreated() const {
    if (hwnd_ != nullptr || deferred_.className == nullptr) return;
    const WhenNeeded how = deferred_;
    deferred_ = {};
    auto& self = const_cast<ChildControl&>(*this);
    std::optional<CurrentLook> look;
    if (how.currentLook) look.emplace();
    const DWORD style = how.style | (host_.controls().enabled(id_) ? 0 : WS_DISABLED);
    // Made where the current layout puts it, so that a window laid out already need not move it.
    const canvas::PixelRect r = place(host_.controls().placeOf(id_));
    // A system class gets the target once made; a class of our own, from its first message.
    self.hwnd_ = createTargetWindow(how.subclassed ? nullptr : how.target, how.exStyle, how.className,
                                    widen(design().caption), style, r.left, r.top, r.width, r.height, host_.hwnd(),
                                    how.id);
    if (how.subclassed) subclassTarget(hwnd_, how.target);
    self.drawsItself_ = how.target != nullptr;
    self.made();
    look.reset();
    self.madeLate();
    self.host_.controlsChanged();  // its place in the tab order
}

void ChildControl::moveTo(float left, float top) {
    if (auto move = host_.controls().moveTo(id_, left, top, host_.onScreen())) apply(*move, nullptr);
}

void ChildControl::apply(const canvas::ControlSet::Move& move, HWND after) {
    // Placed and, when asked, stacked in one move; none where the window is there already, as a
    // control made for the layout it is placed for is. Each move is a round trip to the system.
    canvas::PixelRect r{};
    UINT flags = SWP_NOACTIVATE;
    if (move.place) {
        useDesignFont();
        r = place(host_.controls().placeOf(id_));
        if (windowCovers(hwnd_, r)) flags |= SWP_NOMOVE | SWP_NOSIZE;
    } else {
        flags |= SWP_NOMOVE | SWP_NOSIZE;
    }
    if (!move.stack || stackedBelow(after)) flags |= SWP_NOZORDER;
    if ((flags & (SWP_NOMOVE | SWP_NOZORDER)) != (SWP_NOMOVE | SWP_NOZORDER))
        SetWindowPos(hwnd_, move.stack ? after : nullptr, r.left, r.top, r.width, r.height, flags);
    if (drawsItself_ && move.place && move.repaint) InvalidateRect(hwnd_, nullptr, FALSE);
}

void ChildControl::show(bool visible) {
    if (visible) ensureCreated();
    if (hwnd_ == nullptr) return;  // hidden, and not made yet
    const auto change = host_.controls().setVisible(id_, visible, GetFocus() == hwnd_);
    if (change.focusWindow) SetFocus(host_.hwnd());
    if (!change.changed) return;
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    host_.controlShownOrHidden();
}

LRESULT ChildControl::paintOverBackdrop(const std::function<void(Dib& surface, const RECT& client)>& draw) {
    return paintWith(hwnd_, [&](HDC dc, const RECT&) {
        RECT client;
        GetClientRect(hwnd_, &client);
        if (client.right <= 0 || client.bottom <= 0) return;
        Dib& surface = host_.scratchSurface(client.right, client.bottom);
        // Transparent parts of the control show the window's background.
        POINT origin{0, 0};
        MapWindowPoints(hwnd_, host_.hwnd(), &origin, 1);
        const canvas::PixelRect onWindow = host_.controls().layout().canvas();
        host_.drawBackdrop(surface, canvas::PixelRect{origin.x - onWindow.left, origin.y - onWindow.top, client.right, client.bottom});
        draw(surface, client);
        surface.drawTo(dc, 0, 0, client.right, client.bottom, 0, 0);
    });
}

void ChildControl::drawCaption(HDC dc, RECT area, COLORREF colour, UINT format) const {
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    std::wstring caption = widen(design().caption);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &area, format | DT_NOPREFIX);
    SelectObject(dc, oldFont);
}

}  // namespace platform::win32
