// SPDX-License-Identifier: MIT
// Names of enumerated values, written once next to each enumeration: form descriptions are
// read through them and values are printed back with the same names.
//
//   enum class TAlign { alNone, alTop };
//   constexpr auto EnumNames(TAlign) { return NameTable<TAlign>({{alNone, "alNone"}, ...}); }
//
// An enumeration declares its table as an overload of EnumNames taking the enumeration, so it
// is found wherever the enumeration is; sets of flag bits keep a plain table of their bits.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace vx {

template <class T> struct TEnumName {
    T Value;
    std::string_view Name;
};

template <class T, size_t N>
constexpr std::array<TEnumName<T>, N> NameTable(const TEnumName<T> (&names)[N]) {
    return std::to_array(names);
}

template <class T>
constexpr std::optional<T> ValueOfName(std::span<const TEnumName<T>> names, std::string_view name) {
    for (const TEnumName<T>& n : names) {
        if (n.Name == name) {
            return n.Value;
        }
    }
    return std::nullopt;
}

// Empty for a value the table does not list.
template <class T>
constexpr std::string_view NameOfValue(std::span<const TEnumName<T>> names, T value) {
    for (const TEnumName<T>& n : names) {
        if (n.Value == value) {
            return n.Name;
        }
    }
    return {};
}

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
    EnumNames(e);
};

template <NamedEnum E> constexpr std::optional<E> EnumFromName(std::string_view name) {
    constexpr auto names = EnumNames(E{});
    return ValueOfName<E>(names, name);
}

template <NamedEnum E> constexpr std::string_view EnumName(E value) {
    constexpr auto names = EnumNames(E{});
    return NameOfValue<E>(names, value);
}

} // namespace vx
