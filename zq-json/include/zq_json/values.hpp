#pragma once
// Value types with a wire form of their own.

#include <boost/json/value.hpp>
#include <optional>

namespace zq_json {

// A page-side channel that carries messages of type T. On the wire it is the page's reference to
// the channel (whatever JSON the bridge uses for it); only its message type is described.
template <class T>
struct Channel {
    using message_type = T;
    boost::json::value reference;
};

// A field of a partial record that is left as it is, set, or cleared. Inside a record an
// unchanged field is left out of the object, a cleared one is written as null.
template <class T>
class ThreeState {
  public:
    ThreeState() = default;
    static ThreeState unchanged() { return {}; }
    static ThreeState cleared() {
        ThreeState s;
        s.cleared_ = true;
        return s;
    }
    static ThreeState set(T value) {
        ThreeState s;
        s.value_ = std::move(value);
        return s;
    }
    bool is_unchanged() const { return !cleared_ && !value_; }
    bool is_cleared() const { return cleared_; }
    const std::optional<T>& value() const { return value_; }
    friend bool operator==(const ThreeState&, const ThreeState&) = default;

  private:
    bool cleared_ = false;
    std::optional<T> value_;
};

template <class T>
inline constexpr bool is_three_state_v = false;
template <class T>
inline constexpr bool is_three_state_v<ThreeState<T>> = true;

}  // namespace zq_json
