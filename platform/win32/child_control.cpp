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

ChildControl::ChildControl(CanvasHost& host, const ControlDesign& design, bool takesFocus)
    : host_(host), id_(host.controls().add(design, takesFocus)) {}

ChildControl::~ChildControl() {
    destroyTargetWindow(hwnd_);
    if (font_ != nullptr) DeleteObject(font_);
}

void ChildControl::create(MessageTarget* target, DWORD exStyle, const wchar_t* className, DWORD style, int id) {
    hwnd_ = createTargetWindow(target, exStyle, className, widen(design().caption), style, 0, 0, 0, 0, host_.hwnd(), id);
    drawsItself_ = target != nullptr;
    made();
}

void ChildControl::createSubclassed(MessageTarget* target, DWORD exStyle, const wchar_t* systemClass, DWORD style,
                                    int id) {
    hwnd_ = createTargetWindow(nullptr, exStyle, systemClass, widen(design().caption), style, 0, 0, 0, 0, host_.hwnd(), id);
    subclassTarget(hwnd_, target);
    drawsItself_ = true;
    made();
}

void ChildControl::made() {
    if (auto move = host_.controls().made(id_, host_.onScreen())) apply(*move, nullptr);
    if (shown()) ShowWindow(hwnd_, SW_SHOWNA);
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
    if (how.subclassed)
        self.createSubclassed(how.target, how.exStyle, how.className, style, how.id);
    else
        self.create(how.target, how.exStyle, how.className, style, how.id);
    look.reset();
    self.madeLate();
    self.host_.controlsChanged();  // its place in the tab order
}

void ChildControl::moveTo(float left, float top) {
    if (auto move = host_.controls().moveTo(id_, left, top, host_.onScreen())) apply(*move, nullptr);
}

void ChildControl::apply(const canvas::ControlSet::Move& move, HWND after) {
    if (!move.place) {
        if (move.stack) SetWindowPos(hwnd_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    if (font_ != nullptr) DeleteObject(font_);
    font_ = createDesignFont(design().font, host_.controls().fontPixels(id_));
    if (!drawsItself_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    const canvas::PixelRect r = place(host_.controls().placeOf(id_));
    // Placed and, when asked, stacked in one move.
    SetWindowPos(hwnd_, move.stack ? after : nullptr, r.left, r.top, r.width, r.height,
                 (move.stack ? 0 : SWP_NOZORDER) | SWP_NOACTIVATE);
    if (drawsItself_ && move.repaint) InvalidateRect(hwnd_, nullptr, FALSE);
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
