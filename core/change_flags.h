// The set of things a change notice names: an enum of single-bit members that a notice joins with
// `|` and an observer asks with `Names`. An enum opts in with QVX_CHANGE_FLAGS(Enum).
#pragma once

#include <type_traits>

namespace qvx {

template <class E>
struct IsChangeFlags : std::false_type {};

template <class E>
concept ChangeFlags = std::is_enum_v<E> && IsChangeFlags<E>::value;

template <ChangeFlags E>
constexpr E operator|(E a, E b) {
    using U = std::underlying_type_t<E>;
    return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));
}

// Whether `what` names `one`.
template <ChangeFlags E>
constexpr bool Names(E what, E one) {
    using U = std::underlying_type_t<E>;
    return (static_cast<U>(what) & static_cast<U>(one)) != 0;
}

}  // namespace qvx

#define QVX_CHANGE_FLAGS(E) \
    template <>             \
    struct IsChangeFlags<E> : std::true_type {}
