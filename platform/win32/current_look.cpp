#include "platform/win32/current_look.h"

namespace platform::win32 {
namespace {

// Made once, at the first box or list, and kept for the life of the process.
HANDLE currentLookContext() {
    static const HANDLE context = [] {
        wchar_t self[MAX_PATH + 1] = {};
        const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = n > 0 && n <= MAX_PATH ? self : nullptr;
        request.hModule = GetModuleHandleW(nullptr);
        request.lpResourceName = MAKEINTRESOURCEW(LAUNCHER_CURRENT_LOOK_MANIFEST);
        return CreateActCtxW(&request);
    }();
    return context;
}

}  // namespace

CurrentLook::CurrentLook() {
    const HANDLE context = currentLookContext();
    active_ = context != INVALID_HANDLE_VALUE && ActivateActCtx(context, &cookie_);
}

CurrentLook::~CurrentLook() {
    if (active_) DeactivateActCtx(0, cookie_);
}

}  // namespace platform::win32
