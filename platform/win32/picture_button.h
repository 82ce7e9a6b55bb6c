#pragma once
// Our own picture button control (window class "TavBut"): a picture drawn over the window's
// background with its transparency, a selected look while hovered or pressed, a click on press
// and release inside it, and keyboard focus in the design's tab order.
#include <memory>

#include "platform/controls.h"
#include "platform/image_scale.h"
#include "platform/win32/canvas_host.h"
#include "platform/win32/message_target.h"

namespace platform::win32 {

class Win32PictureButton final : public PictureButton, public ChildControl, private MessageTarget {
public:
    Win32PictureButton(CanvasHost& host, const ControlDesign& design, int id);
    ~Win32PictureButton() override;

    // PictureButton
    void setVisible(bool visible) override;
    bool visible() const override;
    void setPicture(Picture picture) override;
    void setAltPicture(Picture picture) override;
    void setSelPicture(Picture picture) override;
    void setSelected(bool selected) override;
    void setLeft(float twips) override;
    void setTop(float twips) override;
    float left() const override { return left_; }
    float top() const override { return top_; }

    // ChildControl
    HWND hwnd() const override { return hwnd_; }
    int tabIndex() const override { return design_.tabIndex; }
    void relayout() override;

private:
    LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void paint(HDC dc);
    const PixelBuffer& scaled(const Picture& picture, PixelBuffer& cache, const Image*& cachedFor);
    bool showsSelectedLook() const;
    bool cursorInside() const;
    void click();

    CanvasHost& host_;
    ControlDesign design_;
    HWND hwnd_ = nullptr;
    float left_, top_;
    Picture picture_, altPicture_, selPicture_;
    bool selected_ = false, hovered_ = false, pressed_ = false, focused_ = false;
    HFONT font_ = nullptr;
    std::unique_ptr<Dib> surface_;  // composed off screen, so hovering never flickers
    PixelBuffer scaledPicture_, scaledSelPicture_;
    const Image* scaledPictureOf_ = nullptr;
    const Image* scaledSelPictureOf_ = nullptr;
};

}  // namespace platform::win32
