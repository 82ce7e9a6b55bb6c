#pragma once
// A millisecond timer on a window (SetTimer). A tick that falls due while the handler still
// runs (it may pump events or wait in a message box) is dropped, never nested.
#include <windows.h>

#include <memory>

#include "platform/controls.h"

namespace platform::win32 {

class Win32Timer final : public Timer {
public:
    Win32Timer(HWND owner, UINT_PTR id, bool enabled, int intervalMilliseconds);
    ~Win32Timer() override;

    void setInterval(int milliseconds) override;
    int interval() const override { return interval_; }
    void setEnabled(bool enabled) override;
    bool enabled() const override { return enabled_; }

    UINT_PTR id() const { return id_; }
    void tick();

private:
    void apply();

    HWND owner_;
    UINT_PTR id_;
    bool enabled_;
    int interval_;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::win32
