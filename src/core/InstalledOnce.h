#pragma once
// The one object the program's composition installs for a part below it
// (the windows of the parts above, which that part may not include): the
// install that hands back the one before (tests put it back), and the
// installed one, whose absence is a fault of the composition.

#include <stdexcept>
#include <string>
#include <utility>

namespace pennant {

template <class T>
class TInstalledOnce {
public:
    // What names the object in the fault: "the fixtures' outer windows".
    explicit constexpr TInstalledOnce(const char *what) : what_(what) {}

    // Installs One (nullptr: none); returns the one before.
    T *install(T *one) { return std::exchange(one_, one); }
    // The installed one, or nullptr.
    T *find() const { return one_; }
    // The installed one; none is a fault (std::logic_error).
    T &get() const
    {
        if (!one_)
            throw std::logic_error(std::string(what_) + " are not installed");
        return *one_;
    }

private:
    const char *what_;
    T *one_ = nullptr;
};

} // namespace pennant
