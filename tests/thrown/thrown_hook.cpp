// The C++ runtime's throw, taken over for the whole program: every throw, ours and the standard
// library's, comes here first, is noted while a record is kept, then goes on as it would have.
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace thrown {
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
bool recording = false;
std::vector<const std::type_info*> seen;
}  // namespace thrown

extern "C" [[noreturn]] void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
    using Throw = void (*)(void*, std::type_info*, void (*)(void*));
    static const Throw next = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
    {
        std::lock_guard<std::mutex> lock(thrown::hookMutex());
        if (thrown::recording) thrown::seen.push_back(type);
    }
    if (next == nullptr) std::abort();
    next(object, type, destroy);
    std::abort();  // the runtime's throw never returns
}
