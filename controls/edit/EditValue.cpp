// SPDX-License-Identifier: MIT
#include "controls/edit/EditValue.h"

#include "controls/edit/FormatCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

// mingw's own formatter, not msvcrt's: msvcrt knows no 80-bit long double.
#if defined(__MINGW32__)
#define VX_SNPRINTF __mingw_snprintf
#else
#define VX_SNPRINTF std::snprintf
#endif

namespace vx::edit {
namespace {

// At and above 2^63 every extended value is an integer; below it the integer part fits uint64.
constexpr long double TwoTo63 = 9223372036854775808.0L;

// The C formatter writes the locale's decimal point, which a process-wide setlocale may have
// changed. Its numeric output holds nothing but alphanumerics, sign, space and that point, so each
// run of other bytes is the point and becomes '.'.
std::string NormaliseRadix(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inRun = false;
    for (const char c : text) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                           (c >= 'A' && c <= 'Z') || c == '+' || c == '-' || c == ' ';
        if (plain) {
            out += c;
        } else if (!inRun) {
            out += '.';
        }
        inRun = !plain;
    }
    return out;
}

// Runs the C formatter with a checked, internal conversion; measures first, so any length fits.
template <typename... Args> std::string Render(const char* conversion, Args... args) {
    char small[64];
    const int n = VX_SNPRINTF(small, sizeof small, conversion, args...);
    if (n < 0) {
        return {};
    }
    std::string text;
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        text.resize(static_cast<std::size_t>(n));
        VX_SNPRINTF(text.data(), text.size() + 1, conversion, args...);
    }
    return NormaliseRadix(text);
}

std::u16string Widen(std::string_view ascii) {
    return {ascii.begin(), ascii.end()};
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The integer part of a "%Lf" rendering of a value below 2^63, back as an exact extended value.
long double Cut(const std::string& rendering) {
    const bool negative = !rendering.empty() && rendering[0] == '-';
    std::uint64_t magnitude = 0;
    for (std::size_t i = negative ? 1 : 0; i < rendering.size() && IsDigit(rendering[i]); ++i) {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(rendering[i] - '0');
    }
    const auto cut = static_cast<long double>(magnitude);
    return negative ? -cut : cut;
}

// Whether the decimal k / 10^digits reads back as `stored` when typed.
bool ReadsAs(long double k, int digits, double stored) {
    std::string text = std::to_string(static_cast<long long>(std::fabs(k)));
    if (text.size() <= static_cast<std::size_t>(digits)) {
        text.insert(0, static_cast<std::size_t>(digits) + 1 - text.size(), '0');
    }
    text.insert(text.size() - static_cast<std::size_t>(digits), 1, '.');
    double back = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), back);
    return (k < 0 ? -back : back) == stored;
}

// A typed value reaches us through a double, which holds it only to within half a unit in its
// last place. Scaled by 10^digits, that error outgrows the half millionth the six-decimal
// rendering forgives once the value has about nine integer digits: 895061309.68 is stored as
// 895061309.6799999475, and cutting its scaled value shows 895061309.67, then .66 on the next
// round. When the cut does not read back as the stored double but one step away from zero does,
// that step is what was typed.
long double SettleCut(long double cut, long double value, int digits) {
    const auto stored = static_cast<double>(value);
    if (static_cast<long double>(stored) != value || !(std::fabs(cut) < TwoTo63 - 1) ||
        ReadsAs(cut, digits, stored)) {
        return cut;
    }
    const long double away = cut + (value < 0 ? -1.0L : 1.0L);
    return ReadsAs(away, digits, stored) ? away : cut;
}

std::string StripZeros(std::string text) {
    std::size_t i = text.size() - 1;
    while (i > 0 && text[i] == '0') {
        --i;
    }
    text.resize(IsDigit(text[i]) ? i + 1 : i);
    return text;
}

template <typename T> std::u16string Show(const ValueFormat& format, T value) {
    return format.prefix + Widen(Render(format.conversion.c_str(), value)) + format.suffix;
}

// The number inside a text that `format` may have produced, without what the format added
// around it: its literal text, the spaces of a width or of the ' ' flag, a '+' flag, leading
// zeros of a width or precision, and (for reals) the zeros that end a fraction. None of these
// change the value, and without them a display such as "   42" or "2.500...0" is read back.
// A text the format did not produce is returned as it is, less spaces and a '+'.
std::u16string NumberIn(std::u16string_view text, const ValueFormat& format, bool real) {
    // The format's own text is set aside only when a number remains: a grouped display such
    // as "4" read through "4%.Lf" is the number 4, not the prefix with nothing after it.
    std::u16string_view inner = text;
    if (!format.prefix.empty() && inner.starts_with(format.prefix)) {
        inner.remove_prefix(format.prefix.size());
    }
    if (!format.suffix.empty() && inner.ends_with(format.suffix)) {
        inner.remove_suffix(format.suffix.size());
    }
    if (std::any_of(inner.begin(), inner.end(),
                    [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
        text = inner;
    }
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    if (text.size() > 1 && text[0] == u'+' && text[1] != u'-' && text[1] != u'+') {
        text.remove_prefix(1);
    }
    // Only a plain number has its zeros dropped: [-] digits [. digits] [e|E [sign] digits].
    auto digitsFrom = [&](std::size_t i) {
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            ++i;
        }
        return i;
    };
    const std::size_t start = !text.empty() && text[0] == u'-' ? 1 : 0;
    const std::size_t intEnd = digitsFrom(start);
    std::size_t fracEnd = intEnd;
    if (real && fracEnd < text.size() && text[fracEnd] == u'.') {
        fracEnd = digitsFrom(fracEnd + 1);
    }
    std::size_t end = fracEnd;
    if (real && end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
        std::size_t i = end + 1;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            ++i;
        }
        const std::size_t expEnd = digitsFrom(i);
        end = expEnd > i ? expEnd : end;
    }
    if (intEnd == start || end != text.size()) {
        return std::u16string(text);
    }
    std::size_t firstDigit = start;
    while (firstDigit + 1 < intEnd && text[firstDigit] == u'0') {
        ++firstDigit;
    }
    std::size_t lastFrac = fracEnd;
    while (lastFrac > intEnd + 1 && text[lastFrac - 1] == u'0') {
        --lastFrac;
    }
    if (lastFrac == intEnd + 1) {
        lastFrac = intEnd; // a point with no digits left after it
    }
    std::u16string number(text.substr(0, start));
    number += text.substr(firstDigit, lastFrac - firstDigit);
    number += text.substr(fracEnd);
    return number;
}

// The value of `text` shown through `formatStr`, or the empty text when the text holds no value
// or when the display could not be read back to the same display: a value the field cannot
// give back on the next entry is refused now, like any other text without a value.
std::u16string Formatted(std::u16string_view text, TEditDataType dataType,
                         std::u16string_view formatStr) {
    const auto format = CheckFormat(formatStr, dataType);
    if (!format) {
        return {};
    }
    if (dataType == TEditDataType::Integer) {
        const std::int32_t value = ParseIntegerText(NumberIn(text, *format, false));
        if (value == InvalidInteger) {
            return {};
        }
        std::u16string shown = Show(*format, value);
        return ParseIntegerText(NumberIn(shown, *format, false)) == value ? shown : u"";
    }
    const long double value = ParseRealText(NumberIn(text, *format, true));
    if (value == InvalidReal || !std::isfinite(value)) {
        return {};
    }
    std::u16string shown = Show(*format, value);
    const long double back = ParseRealText(NumberIn(shown, *format, true));
    if (back == InvalidReal || Show(*format, back) != shown) {
        return {};
    }
    return shown;
}

} // namespace

std::int32_t ParseIntegerText(std::u16string_view text) {
    if (text.empty() || text.size() > MaxIntegerTextLength) {
        return InvalidInteger;
    }
    const bool negative = text[0] == u'-';
    // A number outside the 32-bit range is no value: wrapping would show another number as the
    // user's. 2^31 fits only with the sign.
    const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    std::uint64_t magnitude = 0;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u',') {
            continue;
        }
        if (c < u'0' || c > u'9') {
            return InvalidInteger;
        }
        magnitude = magnitude * 10u + static_cast<std::uint64_t>(c - u'0');
        if (magnitude > limit) {
            return InvalidInteger;
        }
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

long double ParseRealText(std::u16string_view text) {
    if (text.empty() || text.size() > MaxRealTextLength) {
        return InvalidReal;
    }
    std::string ascii; // commas removed; units outside ASCII can be no part of a number
    for (const char16_t c : text) {
        if (c != u',') {
            ascii += c < 0x80 ? static_cast<char>(c) : '?';
        }
    }
    std::size_t i = ascii.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos) {
        return 0.0L;
    }
    const bool negative = ascii[i] == '-';
    if (ascii[i] == '-' || ascii[i] == '+') {
        ++i;
    }
    // Decimal numbers only: from_chars would also take "inf" and "nan", which no edit should hold.
    const std::string_view rest = std::string_view(ascii).substr(i);
    const bool startsNumber = (!rest.empty() && IsDigit(rest[0])) ||
                              (rest.size() > 1 && rest[0] == '.' && IsDigit(rest[1]));
    if (!startsNumber) {
        return 0.0L;
    }
    const char* first = rest.data();
    double value = 0.0;
    const auto [end, error] = std::from_chars(first, rest.data() + rest.size(), value);
    if (error == std::errc::result_out_of_range) {
        // At most 64 units: the digits alone lie within 10^+-64, so only a negative exponent can
        // underflow and only a non-negative one can overflow. Underflow reads as 0; a number too
        // large for a double is no value, as an infinity could be shown but never read back.
        const std::string_view number(first, static_cast<std::size_t>(end - first));
        const bool tiny = number.find("e-") != std::string_view::npos ||
                          number.find("E-") != std::string_view::npos;
        if (!tiny) {
            return InvalidReal;
        }
        value = 0.0;
    }
    return static_cast<long double>(negative ? -value : value);
}

long double RoundValue(long double x, TEditRound mode) {
    if (mode != TEditRound::Revalue && mode != TEditRound::Omit && mode != TEditRound::Round) {
        return x;
    }
    // Such values (and infinities, NaN) are integers already: every mode keeps them.
    if (!(std::fabs(x) < TwoTo63)) {
        return x;
    }
    const std::string rendering = Render("%Lf", x); // always holds '.' and six decimals here
    const char first = rendering[rendering.find('.') + 1];
    const bool up = first >= '5' && first <= '9';
    switch (mode) {
    case TEditRound::Revalue:
        return x >= 0 ? std::ceil(x) : Cut(rendering);
    case TEditRound::Omit:
        return Cut(rendering);
    case TEditRound::Round:
        if (x >= 0) {
            return up ? std::ceil(x) : Cut(rendering);
        }
        return up ? std::floor(x) : std::ceil(x);
    }
    return x;
}

std::u16string FormatReal(long double value, int digits, TEditRound mode, bool stripZeros) {
    // More digits than the area holds can never fit; stopping here also keeps the scale finite.
    if (value == InvalidReal || digits > static_cast<int>(MaxRealDisplayLength)) {
        return {};
    }
    std::string text;
    if (digits > 0) {
        long double scale = 1.0L;
        for (int i = 0; i < digits; ++i) {
            scale *= 10.0L;
        }
        long double whole = RoundValue(value * scale, mode);
        if (mode == TEditRound::Omit || (mode == TEditRound::Revalue && value < 0)) {
            whole = SettleCut(whole, value, digits);
        }
        long double rounded = whole / scale;
        if (!std::isfinite(rounded)) {
            return {};
        }
        if (rounded == 0) {
            rounded = 0.0L; // a negative zero, left by cutting a small negative value, shows as 0
        }
        text = Render("%.*Lf", digits, rounded);
        if (text.size() > MaxRealDisplayLength) {
            return {};
        }
        if (stripZeros) {
            text = StripZeros(std::move(text));
        }
    } else {
        const long double rounded = RoundValue(value, mode);
        // -2^63 is the one value of this magnitude that a 64-bit integer holds.
        if (!(rounded >= -TwoTo63 && rounded < TwoTo63)) {
            return {};
        }
        text = std::to_string(static_cast<long long>(rounded)); // truncation: "-0" cannot occur
    }
    return Widen(text);
}

std::u16string FormatIntegerGrouped(std::int32_t value) {
    if (value == InvalidInteger) {
        return {};
    }
    return GroupRealText(Widen(std::to_string(value)));
}

std::u16string GroupRealText(std::u16string_view text) {
    const std::size_t point = std::min(text.find(u'.'), text.size());
    std::u16string out;
    for (std::size_t i = 0; i < point; ++i) {
        out += text[i];
        const std::size_t rest = point - i - 1;
        if (rest > 0 && rest % 3 == 0 && text[i] != u'-') {
            out += u',';
        }
    }
    out += text.substr(point);
    if (out.size() > MaxRealDisplayLength) {
        return {};
    }
    return out;
}

std::u16string EnterText(std::u16string_view text, TEditDataType dataType,
                         std::u16string_view formatStr) {
    if (!formatStr.empty() &&
        (dataType == TEditDataType::Integer || dataType == TEditDataType::Real)) {
        return Formatted(text, dataType, formatStr);
    }
    switch (dataType) {
    case TEditDataType::Integer: {
        const std::int32_t value = ParseIntegerText(text);
        if (value == InvalidInteger) {
            return {};
        }
        return Widen(std::to_string(value));
    }
    case TEditDataType::Real: {
        const long double value = ParseRealText(text);
        if (value == InvalidReal) {
            return {};
        }
        return FormatReal(value, 2, TEditRound::Omit, true);
    }
    case TEditDataType::String:
        break;
    }
    return std::u16string(text);
}

std::u16string ExitText(std::u16string_view text, TEditDataType dataType,
                        std::u16string_view formatStr, bool useComma) {
    const bool typed = dataType == TEditDataType::Integer || dataType == TEditDataType::Real;
    if (!typed) {
        return std::u16string(text);
    }
    if (useComma) {
        // The grouped display does not use the format, but entering did: read through it.
        const bool real = dataType == TEditDataType::Real;
        std::u16string number(text);
        if (const auto format =
                formatStr.empty() ? std::nullopt : CheckFormat(formatStr, dataType)) {
            number = NumberIn(text, *format, real);
        }
        if (!real) {
            return FormatIntegerGrouped(ParseIntegerText(number));
        }
        return GroupRealText(FormatReal(ParseRealText(number), 2, TEditRound::Omit, true));
    }
    if (!formatStr.empty()) {
        return Formatted(text, dataType, formatStr);
    }
    return std::u16string(text);
}

} // namespace vx::edit
