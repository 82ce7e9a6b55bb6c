#pragma once
// The drive list: a drop-down list of the machine's drives, e.g. "c: [SYSTEM]".
#include <vector>

#include "platform/controls.h"
#include "platform/win32/child_control.h"

namespace platform::win32 {

class Win32DriveList final : public ChildControlBase<DriveList> {
public:
    Win32DriveList(CanvasHost& host, const ControlDesign& design, int id, const std::vector<DriveInfo>& drives);
    std::string drive() const override;

private:
    PixelRect place(const PixelRect& design) const override;
    void fill(const std::vector<DriveInfo>& drives);
};

}  // namespace platform::win32
