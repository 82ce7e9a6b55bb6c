#include "thrown.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace thrown {
std::mutex& hookMutex();
extern bool recording;
extern std::vector<const std::type_info*> seen;

Record::Record() {
    std::lock_guard<std::mutex> lock(hookMutex());
    recording = true;
    seen.clear();
}

Record::~Record() {
    std::lock_guard<std::mutex> lock(hookMutex());
    recording = false;
}

std::vector<std::string> Record::types() const { return typesBut(typeid(void)); }

std::vector<std::string> Record::typesBut(const std::type_info& except) const {
    std::lock_guard<std::mutex> lock(hookMutex());
    std::vector<std::string> names;
    for (const std::type_info* type : seen) {
        if (*type == except) continue;
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
        names.push_back(status == 0 && name ? name.get() : type->name());
    }
    return names;
}

}  // namespace thrown
