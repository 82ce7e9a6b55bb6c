#pragma once
// The exceptions this test program throws, on any thread, while a record is kept. A path whose
// usual answer is "no" must answer it without one: a program's first throw makes the unwinder
// read and sort every frame description it has, which costs a short run most of its time.
#include <string>
#include <typeinfo>
#include <vector>

namespace thrown {

class Record {
public:
    Record();   // starts recording (one record at a time)
    ~Record();  // stops
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // The types thrown since the record began, readable ("platform::FileNotFound"), in order, less
    // those of the type given: the fake machine ends its process with a throw.
    std::vector<std::string> types() const;
    template <class Except>
    std::vector<std::string> typesBut() const {
        return typesBut(typeid(Except));
    }

private:
    std::vector<std::string> typesBut(const std::type_info& except) const;
};

}  // namespace thrown
