#pragma once
// The drive list: a drop-down list of the machine's drives, e.g. "c: [SYSTEM]".
#include "platform/controls.h"
#include "platform/win32/canvas_host.h"

namespace platform::win32 {

class Win32DriveList final : public DriveList, public ChildControl {
public:
    Win32DriveList(CanvasHost& host, const ControlDesign& design, int id);
    ~Win32DriveList() override;

    void setVisible(bool visible) override;
    bool visible() const override;
    std::string drive() const override;

    HWND hwnd() const override { return hwnd_; }
    int tabIndex() const override { return design_.tabIndex; }
    void relayout() override;

private:
    void fill();

    CanvasHost& host_;
    ControlDesign design_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;
};

}  // namespace platform::win32
