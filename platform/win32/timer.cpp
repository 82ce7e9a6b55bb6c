#include "platform/win32/timer.h"

#include <algorithm>

namespace platform::win32 {

Win32Timer::Win32Timer(HWND owner, UINT_PTR id, bool enabled, int intervalMilliseconds)
    : owner_(owner), id_(id), enabled_(enabled), interval_(std::max(0, intervalMilliseconds)) {
    apply();
}

Win32Timer::~Win32Timer() {
    *alive_ = false;
    KillTimer(owner_, id_);
}

void Win32Timer::setInterval(int milliseconds) {
    interval_ = std::max(0, milliseconds);
    apply();
}

void Win32Timer::setEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
}

void Win32Timer::apply() {
    if (enabled_ && interval_ > 0)
        SetTimer(owner_, id_, static_cast<UINT>(interval_), nullptr);
    else
        KillTimer(owner_, id_);
}

void Win32Timer::tick() {
    if (running_ || !enabled_ || interval_ == 0) return;
    running_ = true;
    std::shared_ptr<bool> alive = alive_;  // the handler may destroy the timer
    std::function<void()> handler = onTick;
    struct Done {
        Win32Timer* timer;
        std::shared_ptr<bool>& alive;
        ~Done() {
            if (*alive) timer->running_ = false;
        }
    } done{this, alive};
    if (handler) handler();
}

}  // namespace platform::win32
