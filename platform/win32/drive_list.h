#pragma once
// The drive list: a drop-down list of the machine's drives, e.g. "c: [SYSTEM]".
#include <vector>

#include "platform/controls.h"
#include "platform/win32/child_control.h"

namespace platform::win32 {

class Win32DriveList final : public ChildControlBase<DriveList> {
public:
    Win32DriveList(CanvasHost& host, const ControlDesign& design, int id);
    void setDrives(const std::vector<DriveListEntry>& drives) override;
    void setLabel(char letter, const std::string& label) override;
    std::string drive() const override;

private:
    canvas::PixelRect place(const canvas::PixelRect& design) const override;
};

}  // namespace platform::win32
