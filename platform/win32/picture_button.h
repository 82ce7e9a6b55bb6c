#pragma once
// The picture button: the system's own push button (class "Button", owner-drawn), so that it
// presses, clicks, takes the focus and tells accessibility clients its role, name and state as
// every button does; we draw a picture over the window's background with its transparency, the
// look the window's control set gives it (selected while hovered or pressed), and the focus mark
// once the keyboard is in use.
#include "platform/controls.h"
#include "canvas/image_scale.h"
#include "platform/win32/child_control.h"

namespace platform::win32 {

class Win32PictureButton final : public ChildControlBase<PictureButton>, private MessageTarget {
public:
    Win32PictureButton(CanvasHost& host, const ControlDesign& design, int id);

    void setVisible(bool visible) override;
    void setPicture(Picture picture) override;
    void setAltPicture(Picture picture) override;
    void setSelPicture(Picture picture) override;
    void setSelected(bool selected) override;
    void setEnabled(bool enabled) override;
    bool enabled() const override { return host_.controls().enabled(id()); }
    void setLeft(float twips) override;
    void setTop(float twips) override;
    float left() const override { return design().left; }
    float top() const override { return design().top; }

    void notified(WORD code) override;
    void drawRequested(UINT action) override;

private:
    void redraw();
    // The keyboard focus came or went: its mark shows only once the keyboard is in use.
    void focusChanged();
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void draw(Dib& surface, const RECT& client);
    // The picture scaled to the button's size and laid over what `surface` holds. Scaled at each
    // paint: a button's looks are not kept at screen size.
    static void drawPicture(Dib& surface, const Image& picture, const RECT& client);
    bool pressed() const;
    void click();
    void approach();

    Picture picture_, altPicture_, selPicture_;
};

}  // namespace platform::win32
