// SPDX-License-Identifier: MIT
#pragma once

// Value logic of the validated edit: parsing integer and real texts, rounding, fixed-decimal
// formatting, comma grouping and the texts shown on entering and leaving the edit. Touches no
// window; the decimal point is always '.', the group separator always ',', and no locale setting
// is consulted.

#include "gui/EnumNames.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vx::edit {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "long double must be the x87 80-bit extended format");

enum class TEditDataType : std::int32_t { String, Integer, Real };
constexpr auto EnumNames(TEditDataType) {
    return NameTable<TEditDataType>({{TEditDataType::String, "String"},
                                     {TEditDataType::Integer, "Integer"},
                                     {TEditDataType::Real, "Real"}});
}

// Any other value of the enumeration leaves a value unchanged.
enum class TEditRound : std::int32_t { Revalue, Omit, Round };
constexpr auto EnumNames(TEditRound) {
    return NameTable<TEditRound>({{TEditRound::Revalue, "Revalue"},
                                  {TEditRound::Omit, "Omit"},
                                  {TEditRound::Round, "Round"}});
}

// Parse result of a text that holds no integer; a typed -2147483647 collides with it on purpose.
inline constexpr std::int32_t InvalidInteger = -2147483647;

// Parse result of a text that holds no real: 2^-16382, the smallest normal extended value. Parsing
// goes through double, which cannot produce it, so no typed text collides with it.
inline constexpr long double InvalidReal = std::numeric_limits<long double>::min();

inline constexpr std::size_t MaxIntegerTextLength = 32; // longer integer texts hold no value
inline constexpr std::size_t MaxRealTextLength = 64;    // longer real texts hold no value
inline constexpr std::size_t MaxRealDisplayLength = 64; // FormatReal and GroupRealText results
inline constexpr std::size_t MaxIntegerDisplayLength = 32;

// Commas are skipped anywhere, '-' counts only as the very first unit, anything else is invalid.
// A number outside the 32-bit range is invalid too; no digits at all give 0.
std::int32_t ParseIntegerText(std::u16string_view text);

// Commas removed, then the longest leading decimal number (after ASCII white space) converted to
// double and widened; no number at all gives 0. Underflow gives a zero; a number beyond the range
// of a double holds no value.
long double ParseRealText(std::u16string_view text);

// Rounds to an integer; the decisions read the six-decimal "%Lf" rendering of x, except Revalue on
// non-negative values, which takes the ceiling of the stored value.
long double RoundValue(long double x, TEditRound mode);

// value rounded at `digits` decimals by `mode` and rendered in fixed point (digits <= 0: as an
// integer). A value that is not finite or whose rendering needs more than MaxRealDisplayLength
// units, before zeros are stripped, gives the empty text; so does a rounded value outside the
// 64-bit integer range at 0 digits. Only a negative zero loses its sign: a small negative value
// that a mode leaves as it is shows as "-0.00". When a cut (Omit, Revalue below zero) of a value
// that is exactly a double gives a display that does not read back as that double, but the next
// display away from zero does, the latter is shown: a typed 895061309.68 stays .68.
std::u16string FormatReal(long double value, int digits, TEditRound mode, bool stripZeros);

// Decimal with ',' between groups of three digits; InvalidInteger gives the empty text.
std::u16string FormatIntegerGrouped(std::int32_t value);

// Groups the part of a fixed-point text before its first '.'; a result longer than
// MaxRealDisplayLength units gives the empty text.
std::u16string GroupRealText(std::u16string_view text);

// With a format, both transforms read the number inside the display that the format made (its
// literal text, padding, '+' and surplus zeros set aside), and refuse a value whose display
// could not be read back the same way: the field never shows what it cannot give back.

// The text to show while the edit has the focus.
std::u16string EnterText(std::u16string_view text, TEditDataType dataType,
                         std::u16string_view formatStr);

// The text to show after the focus has left the edit.
std::u16string ExitText(std::u16string_view text, TEditDataType dataType,
                        std::u16string_view formatStr, bool useComma);

} // namespace vx::edit
