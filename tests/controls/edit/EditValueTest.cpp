// SPDX-License-Identifier: MIT
#include "controls/edit/EditValue.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace vx::edit;

namespace {

// Tests the window-free text conversions behind the validated edit. These cover parsing integer
// and real text, rounding, formatting reals and grouped integers, and the EnterText and ExitText
// pair that turns shown text into edit text and back on focus changes. The tables pin edge cases
// such as 32-bit overflow, values beyond a double, 64-unit length limits and refused formats: each
// yields InvalidInteger, InvalidReal or an empty string, never a wrapped or infinite value. The
// FocusRoundTrip tests chain ExitText and EnterText to show that repeated focus changes settle on
// one text. The last tests check extended precision and a decimal-comma C locale.
constexpr long double Inf = HUGE_VALL;

// Maps code units below 0x80 to their ASCII byte and any other unit to '?', only so that failure
// messages can be printed.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// A number of `units` code units, for the length limits.
std::u16string Padded(std::u16string_view tail, std::size_t units, char16_t pad) {
    // Left-pads tail with pad up to units code units; units must be at least tail.size(). For
    // example, Padded(u"42", 32, u',') gives 30 commas followed by 42.
    return std::u16string(units - tail.size(), pad) + std::u16string(tail);
}

} // namespace

// Commas are dropped wherever they stand, so a text of only commas, or a lone minus, reads as 0,
// unlike the empty text. Up to 32 units parse, but a 33-unit text fails even when it groups a
// valid number. Spaces, full-width digits, a point or a misplaced minus give InvalidInteger.
TEST(ParseIntegerText, Table) {
    struct Case {
        std::u16string text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {u"1,234,567", 1234567},
        {u"42", 42},
        {u"-0", 0},
        {u",,,", 0},
        {u"-", 0},
        {u"-2147483648", -2147483647 - 1},
        {u"2,147,483,647", 2147483647},
        {Padded(u"42", 32, u','), 42},
        {Padded(u"42", 32, u'0'), 42},
        // Outside the 32-bit range: no value, never a wrapped one.
        {u"2147483648", InvalidInteger},
        {u"-2147483649", InvalidInteger},
        {u"4294967296", InvalidInteger},
        {u"4,294,967,297", InvalidInteger},
        {u"12345678901", InvalidInteger},
        {u"-18446744073709551617", InvalidInteger},
        {std::u16string(32, u'9'), InvalidInteger},
        {u"", InvalidInteger},
        {u",-5", InvalidInteger},
        {u"5-", InvalidInteger},
        {u"--5", InvalidInteger},
        {u" 5", InvalidInteger},
        {u"12a", InvalidInteger},
        {u"1.0", InvalidInteger},
        {u"\uFF11", InvalidInteger}, // full-width one
        {u"-2147483647", InvalidInteger},
        {Padded(u"1,234,567", 33, u','), InvalidInteger},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseIntegerText(c.text), c.expected) << Narrow(c.text);
    }
}

// Leading whitespace is skipped and the longest decimal prefix is read, so 12abc gives 12 and abc
// gives 0. inf, nan and hex forms also give 0. The value passes through double, so 0.1 equals
// (double)0.1 and 1e400 overflows to InvalidReal rather than infinity. Underflow gives 0. The
// empty text and a 65-unit text give InvalidReal.
TEST(ParseRealText, Table) {
    struct Case {
        std::u16string text;
        long double expected;
    };
    const Case cases[] = {
        {u"1,234.5", 1234.5L},
        {u"1,2,3.4,5", static_cast<long double>(123.45)},
        {u"0.1", static_cast<long double>(0.1)}, // through double, not read as extended
        {u" 5", 5.0L},
        {u"\t\n 7", 7.0L},
        {u"12abc", 12.0L},
        {u"abc", 0.0L},
        {u"-", 0.0L},
        {u"+2", 2.0L},
        {u"+-2", 0.0L},
        {u".5", 0.5L},
        {u"5.", 5.0L},
        {u"-.5e1x", -5.0L},
        {u"1e3", 1000.0L},
        {u"1e", 1.0L},
        {u"1e+", 1.0L},
        {u"inf", 0.0L}, // decimal numbers only
        {u"nan", 0.0L},
        {u"0x1p3", 0.0L},
        {u"\uFF15", 0.0L}, // full-width five
        {u"1e308", static_cast<long double>(1e308)},
        {u"1e400", InvalidReal}, // beyond a double: no value rather than an infinity
        {u"-1e400", InvalidReal},
        {u"1e-400", 0.0L},
        {u"1e-4932", 0.0L}, // even near the marker, parsing gives no InvalidReal
        {Padded(u"1", 64, u' '), 1.0L},
        {u"", InvalidReal},
        {Padded(u"1", 65, u' '), InvalidReal},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseRealText(c.text), c.expected) << Narrow(c.text);
    }
}

// Omit truncates and Round rounds halves away from zero, both judging from the six-decimal
// rendering. For example, 2.4999996 renders as 2.500000, so Round gives 3, and 2.9999999 renders
// as 3.000000, so Omit gives 3. Revalue raises any positive fraction, even the stored excess of
// (double)1.1 * 100 over 110, giving 111. For negatives it reads the rendering too. Mode 7, values
// past 2^63 and infinity come back unchanged.
TEST(RoundValue, Table) {
    struct Case {
        long double x;
        TEditRound mode;
        long double expected;
    };
    const auto Revalue = TEditRound::Revalue;
    const auto Omit = TEditRound::Omit;
    const auto Round = TEditRound::Round;
    const Case cases[] = {
        {2.1L, Revalue, 3.0L},
        {-2.1L, Revalue, -2.0L},
        {3.0L, Revalue, 3.0L},
        {static_cast<long double>(1.1) * 100, Revalue, 111.0L}, // the stored excess counts
        {-2.9999999L, Revalue, -3.0L}, // negative values read the rendering
        {2.9L, Omit, 2.0L},
        {-2.9L, Omit, -2.0L},
        {2.9999999L, Omit, 3.0L},
        {-2.9999999L, Omit, -3.0L},
        {2.5L, Round, 3.0L},
        {2.4L, Round, 2.0L},
        {-2.5L, Round, -3.0L},
        {-2.4L, Round, -2.0L},
        {-2.7L, Round, -3.0L},
        {2.4999996L, Round, 3.0L},
        {static_cast<long double>(2.675) * 100, Round, 268.0L},
        {2.7L, static_cast<TEditRound>(7), 2.7L},
        {1e20L, Omit, 1e20L}, // beyond 2^63 values are integers
        {Inf, Round, Inf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundValue(c.x, c.mode), c.expected)
            << static_cast<double>(c.x) << " mode " << static_cast<int>(c.mode);
    }
}

// Values are cut or rounded at digits decimals, and strip drops trailing zeros and a bare point.
// For example, 2.5 at 2 digits prints 2.50 and then strips to 2.5. A displayed zero loses its
// minus, but mode 7 keeps -0.00, since its value is not rounded to zero.
TEST(FormatReal, Table) {
    struct Case {
        long double value;
        int digits;
        TEditRound mode;
        bool strip;
        std::u16string expected;
    };
    const auto Revalue = TEditRound::Revalue;
    const auto Omit = TEditRound::Omit;
    const auto Round = TEditRound::Round;
    // Values arrive through double, as from ParseRealText.
    auto d = [](double v) { return static_cast<long double>(v); };
    // The length limit is 64 units. 0.5 at 62 digits renders as 0. plus 62 digits, 64 units, and
    // strips to 0.5, while 63 digits need 65 units and give empty. 1e62 unstripped needs 63 digits
    // plus .00, 66 units, and is empty as well.
    const Case cases[] = {
        {d(1234567.891), 2, Omit, true, u"1234567.89"},
        {d(2.5), 2, Omit, true, u"2.5"},
        {d(3), 2, Omit, true, u"3"},
        {d(0.125), 2, Omit, true, u"0.12"},
        {d(0.004), 2, Omit, true, u"0"},
        {d(-1.239), 2, Omit, true, u"-1.23"},
        {d(12.999), 2, Omit, true, u"12.99"},
        {d(100), 2, Omit, true, u"100"},
        {d(10.5), 2, Omit, false, u"10.50"},
        // The decisions follow the six-decimal rendering, not the stored value.
        {d(2.675), 2, Round, true, u"2.68"},
        {d(1.005), 2, Round, true, u"1.01"},
        {d(1.1), 2, Revalue, true, u"1.11"},
        {d(1.005), 2, Omit, true, u"1"},
        {d(2.7), 0, Round, true, u"3"},
        {d(2.7), 0, Omit, false, u"2"},
        {d(-2.7), 0, static_cast<TEditRound>(7), true, u"-2"},
        // A display of zero carries no sign.
        {d(-0.004), 2, Omit, true, u"0"},
        {d(-0.004), 2, Omit, false, u"0.00"},
        {d(-0.4), 0, Omit, true, u"0"},
        // Only a negative zero loses its sign; a mode that keeps the value keeps "-0.00".
        {d(-0.001), 2, static_cast<TEditRound>(7), false, u"-0.00"},
        {d(-0.001), 2, static_cast<TEditRound>(7), true, u"-0"},
        {d(-0.001), 2, Round, false, u"0.00"},
        {d(-0.001), 2, Revalue, false, u"0.00"},
        {-0.0L, 2, Omit, false, u"0.00"},
        // At 0 digits, every rounded value a 64-bit integer holds, -2^63 included.
        {-0x1p63L, 0, Omit, true, u"-9223372036854775808"},
        {-0x1p63L, 0, static_cast<TEditRound>(7), true, u"-9223372036854775808"},
        {-9223372036854775807.5L, 0, Round, true, u"-9223372036854775808"},
        {-9223372036854775807.5L, 0, Omit, true, u"-9223372036854775807"},
        {0x1p63L - 1, 0, Omit, true, u"9223372036854775807"},
        {9223372036854775807.5L, 0, Revalue, true, u""}, // rounds up to 2^63
        {-0x1p63L - 1, 0, Omit, true, u""},
        // A typed value with many integer digits shows as typed, not a cent less: its double
        // lies a little below it, by more than the six-decimal rendering forgives once scaled.
        {d(895061309.68), 2, Omit, true, u"895061309.68"},
        {d(-895061309.68), 2, Omit, true, u"-895061309.68"},
        {d(-895061309.68), 2, Revalue, true, u"-895061309.68"},
        {d(895061309.68), 2, Round, true, u"895061309.68"},
        {d(12345678901234.56), 2, Omit, true, u"12345678901234.56"},
        {d(895061309.679), 2, Omit, true, u"895061309.67"},
        // Limits: a rendering over 64 units, or no finite value, holds no value.
        {d(1e40), 2, Omit, true, u"10000000000000000303786028427003666890752"},
        {d(1e62), 2, Omit, false, u""},
        {d(0.5), 63, Omit, true, u""},
        {d(0.5), 62, Omit, true, u"0.5"},
        {d(1e19), 0, Omit, true, u""},
        {Inf, 2, Omit, true, u""},
        {InvalidReal, 2, Omit, true, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatReal(c.value, c.digits, c.mode, c.strip), c.expected)
            << static_cast<double>(c.value) << " digits " << c.digits << " mode "
            << static_cast<int>(c.mode);
    }
}

// Commas go every three digits from the right, after the minus. -2^31 keeps all ten digits, and
// InvalidInteger gives an empty string.
TEST(FormatIntegerGrouped, Table) {
    struct Case {
        std::int32_t value;
        std::u16string expected;
    };
    const Case cases[] = {
        {0, u"0"},
        {999, u"999"},
        {1000, u"1,000"},
        {-123, u"-123"},
        {-1000, u"-1,000"},
        {1234567, u"1,234,567"},
        {2147483647, u"2,147,483,647"},
        {-2147483647 - 1, u"-2,147,483,648"},
        {InvalidInteger, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatIntegerGrouped(c.value), c.expected) << c.value;
    }
}

// Only the digits before the first point are grouped, after any leading minus; the rest, including
// a second point, is copied as it is.
TEST(GroupRealText, Table) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"1234567.89", u"1,234,567.89"},
        {u"-1234.5", u"-1,234.5"},
        {u"-123.45", u"-123.45"},
        {u"1234", u"1,234"},
        {u".5", u".5"},
        {u"1234.5678.9", u"1,234.5678.9"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GroupRealText(c.text), c.expected) << Narrow(c.text);
    }
}

// 48 digits need 15 commas, 63 units in all. A trailing point makes 64, which still fits, and any
// further unit makes 65 and an empty result.
TEST(GroupRealText, ResultOverSixtyFourUnitsHoldsNoValue) {
    const std::u16string digits48(48, u'9'); // grouped: 48 digits and 15 commas
    EXPECT_EQ(GroupRealText(digits48).size(), 63u);
    EXPECT_EQ(GroupRealText(digits48 + u".").size(), 64u);
    EXPECT_EQ(GroupRealText(digits48 + u".5"), u""); // 65 units
    EXPECT_EQ(GroupRealText(digits48 + u"9"), u"");  // 65 units
}

// Entering strips grouping. An invalid integer gives empty, while an invalid real reads as 0, and
// reals are cut at two decimals, so 12.99. With a format, the value is read back through it and
// printed again. String text comes back untouched, format or not.
TEST(EnterText, Table) {
    struct Case {
        std::u16string text;
        TEditDataType type;
        std::u16string format;
        std::u16string expected;
    };
    const auto Integer = TEditDataType::Integer;
    const auto Real = TEditDataType::Real;
    const auto String = TEditDataType::String;
    const Case cases[] = {
        {u"1,234,567", Integer, u"", u"1234567"},
        {u"1,234,567.89", Real, u"", u"1234567.89"},
        {u"12.999", Real, u"", u"12.99"},
        {u"abc", Integer, u"", u""},
        {u"abc", Real, u"", u"0"},
        {u"", Real, u"", u""},
        {u"-2147483648", Integer, u"", u"-2147483648"},
        {u"42", Integer, u"%05d", u"00042"},
        {u"1,234.5", Real, u"%.3Lf", u"1234.500"},
        {u"12a", Integer, u"%d", u""},
        {u" any,text ", String, u"%d", u" any,text "},
        // A grouped display that is all prefix is still the number it shows.
        {u"4", Real, u"4%.Lf", u"44"},
        {u"4", Integer, u"4%d", u"44"},
        {u"44", Integer, u"4%d", u"44"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnterText(c.text, c.type, c.format), c.expected)
            << Narrow(c.text) << " type " << static_cast<int>(c.type);
    }
}

// With useComma set, leaving groups the value and the format is not used. Without comma or format,
// the text is returned as typed, even when invalid. With a format, unparsable text gives empty,
// and so does a grouped real over 64 units, as 1e50 is.
TEST(ExitText, Table) {
    struct Case {
        std::u16string text;
        TEditDataType type;
        std::u16string format;
        bool useComma;
        std::u16string expected;
    };
    const auto Integer = TEditDataType::Integer;
    const auto Real = TEditDataType::Real;
    const auto String = TEditDataType::String;
    const Case cases[] = {
        {u"1234567", Integer, u"", true, u"1,234,567"},
        {u"1234567", Integer, u"%05d", true, u"1,234,567"}, // the format is not consulted
        {u"12a", Integer, u"", true, u""},
        {u"1234567.891", Real, u"", true, u"1,234,567.89"},
        {u"abc", Real, u"", true, u"0"},
        {u"", Real, u"", true, u""},
        {u"1e50", Real, u"", true, u""}, // grouped display over 64 units
        {u"1e400", Real, u"", true, u""},
        {u"12a", Integer, u"", false, u"12a"},
        {u"abc", Real, u"", false, u"abc"},
        {u"42", Integer, u"%05d", false, u"00042"},
        {u"x", Integer, u"%05d", false, u""},
        {u"2.5", Real, u"%.2Lf", false, u"2.50"},
        {u"12a", String, u"%d", true, u"12a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExitText(c.text, c.type, c.format, c.useComma), c.expected)
            << Narrow(c.text) << " type " << static_cast<int>(c.type) << " comma " << c.useComma;
    }
}

// 1234567.891 is cut to .89 on leaving, so entering gives 1234567.89, not the typed text.
TEST(ExitText, RoundTripOfTheWorkedExample) {
    const std::u16string shown = ExitText(u"1234567.891", TEditDataType::Real, u"", true);
    EXPECT_EQ(shown, u"1,234,567.89");
    EXPECT_EQ(EnterText(shown, TEditDataType::Real, u""), u"1234567.89");
}

// Leaving, entering and leaving again: what the user sees on leaving comes back on entering.
struct FocusConfig {
    TEditDataType type;
    bool useComma;
    std::u16string format;
};

// Builds the failure message from the typed text and the configuration, both narrowed to ASCII.
std::string Describe(const FocusConfig& c, std::u16string_view typed) {
    return "'" + Narrow(typed) + "' type " + std::to_string(static_cast<int>(c.type)) + " comma " +
           std::to_string(c.useComma) + " format '" + Narrow(c.format) + "'";
}

// Each case runs exit, entry and exit again. With a comma or a format, the third exit must
// reproduce shown. Without either, it must reproduce entered, because plain text is left as the
// entry made it: 12345678901 as a plain integer is shown as typed but enters as empty.
TEST(FocusRoundTrip, Table) {
    struct Case {
        FocusConfig config;
        std::u16string typed;
        std::u16string shown;   // after leaving
        std::u16string entered; // after entering again
    };
    const auto Integer = TEditDataType::Integer;
    const auto Real = TEditDataType::Real;
    const Case cases[] = {
        // An integer outside 32 bits holds no value, whatever the display.
        {{Integer, true, u""}, u"12345678901", u"", u""},
        {{Integer, true, u""}, u"4,294,967,297", u"", u""},
        {{Integer, false, u"%d"}, u"2147483648", u"", u""},
        {{Integer, false, u""}, u"12345678901", u"12345678901", u""}, // as "12a" does
        {{Integer, true, u""}, u"-2147483648", u"-2,147,483,648", u"-2147483648"},
        // Entering reads the value through what the format added.
        {{Integer, false, u"%5d"}, u"42", u"   42", u"   42"},
        {{Integer, false, u"%5d"}, u"-42", u"  -42", u"  -42"},
        {{Integer, false, u"%-6d|"}, u"42", u"42    |", u"42    |"},
        {{Integer, false, u"%+d"}, u"42", u"+42", u"+42"},
        {{Integer, false, u"% d"}, u"42", u" 42", u" 42"},
        {{Integer, false, u"No. %05d"}, u"-42", u"No. -0042", u"No. -0042"},
        {{Integer, false, u"%5d"}, u"+-42", u"", u""},
        // With separators too, leaving reads the value through the format entering used.
        {{Integer, true, u"%8d"}, u"1234567", u"1,234,567", u" 1234567"},
        {{Real, true, u"<%.3Lf>"}, u"-1234.5", u"-1,234.5", u"<-1234.500>"},
        // A real the field could not give back is refused on leaving, never shown as "inf".
        {{Real, false, u"%.3Lf"}, u"1e400", u"", u""},
        {{Real, false, u"%.3Lf"}, u"-1e400", u"", u""},
        {{Real, true, u""}, u"1e400", u"", u""},
        {{Real, false, u""}, u"1e400", u"1e400", u""},
        {{Real, false, u"%.3Lf"},
         u"1e60",
         u"999999999999999949387135297074018866963645011013410073083904.000",
         u"999999999999999949387135297074018866963645011013410073083904.000"},
        {{Real, false, u"%.3Lf"}, u"1e64", u"", u""}, // 65 digits: more than a real text holds
        {{Real, false, u"%10.2Lf"}, u"2.5", u"      2.50", u"      2.50"},
        {{Real, false, u"[%.1Lf]"}, u"-2.5", u"[-2.5]", u"[-2.5]"},
        {{Real, false, u"%Le"}, u"1234.5", u"1.234500e+03", u"1.234500e+03"},
        {{Real, false, u"%.3Lf"}, u"-0.001", u"-0.001", u"-0.001"},
        // Cutting at two decimals takes nothing from a typed value with many digits.
        {{Real, true, u""}, u"895061309.68", u"895,061,309.68", u"895061309.68"},
        {{Real, false, u""}, u"-895061309.68", u"-895061309.68", u"-895061309.68"},
        {{Real, true, u""}, u"-0.001", u"0", u"0"},
    };
    for (const Case& c : cases) {
        const FocusConfig& f = c.config;
        const std::u16string shown = ExitText(c.typed, f.type, f.format, f.useComma);
        const std::u16string entered = EnterText(shown, f.type, f.format);
        EXPECT_EQ(shown, c.shown) << Describe(f, c.typed);
        EXPECT_EQ(entered, c.entered) << Describe(f, c.typed);
        EXPECT_EQ(ExitText(entered, f.type, f.format, f.useComma),
                  f.useComma || !f.format.empty() ? c.shown : c.entered)
            << Describe(f, c.typed);
    }
}

// Over every data type and several formats: after one leave and entry, leaving and entering
// change nothing more; with a display form, what was shown on leaving is shown again.
TEST(FocusRoundTrip, EveryValueComesBack) {
    const auto Integer = TEditDataType::Integer;
    const auto Real = TEditDataType::Real;
    const FocusConfig configs[] = {
        {Integer, false, u""},
        {Integer, true, u""},
        {Integer, false, u"%d"},
        {Integer, false, u"%5d"},
        {Integer, false, u"%-6d|"},
        {Integer, false, u"%+d"},
        {Integer, false, u"% d"},
        {Integer, false, u"%05d"},
        {Integer, false, u"No. %05d"},
        {Integer, false, u"%.4d"},
        {Integer, false, u"%512d"},
        {Real, false, u""},
        {Real, true, u""},
        {Real, false, u"%.3Lf"},
        {Real, false, u"%10.2Lf"},
        {Real, false, u"%-10.2Lf|"},
        {Real, false, u"%+.2Lf"},
        {Real, false, u"%08.3Lf kg"},
        {Real, false, u"%Le"},
        {Real, false, u"%.0Le"},
        {Real, false, u"%Lg"},
        {Real, false, u"[%.1Lf]"},
        {Real, false, u"%.512Lf"},
        {Real, false, u"%#.0Lf"},
        {Integer, true, u"%8d"},
        {Real, true, u"<%.3Lf>"},
        {TEditDataType::String, true, u"%d"},
    };
    const std::u16string values[] = {
        u"0",
        u"42",
        u"-42",
        u"007",
        u"1,234,567",
        u"2147483647",
        u"-2147483648",
        u"-2147483647",
        u"2147483648",
        u"12345678901",
        u"4,294,967,297",
        u"2.5",
        u"-2.5",
        u"0.1",
        u"-0.001",
        u"12.999",
        u"0.29",
        u"1234567.891",
        u"895061309.68",
        u"-895061309.68",
        u"12345678901234.56",
        u"9007199254740993",
        u"1e20",
        u"1e50",
        u"1e60",
        u"1e63",
        u"1e64",
        u"1e300",
        u"1e400",
        u"-1e400",
        u"1e-400",
        u"abc",
        u"12abc",
        u"12a",
        u"-",
        u"",
        u" 5",
    };
    for (const FocusConfig& f : configs) {
        // A display form exists only for the number types with grouping or a format. Only then
        // must shown be stable, and empty exactly when entered is empty.
        const bool display = f.type != TEditDataType::String && (f.useComma || !f.format.empty());
        for (const std::u16string& typed : values) {
            const std::u16string shown = ExitText(typed, f.type, f.format, f.useComma);
            const std::u16string entered = EnterText(shown, f.type, f.format);
            const std::u16string shownAgain = ExitText(entered, f.type, f.format, f.useComma);
            const std::u16string enteredAgain = EnterText(shownAgain, f.type, f.format);
            // The second entry must equal the first, and the third exit the second, so one leave
            // and one entry are enough to reach a text that no longer changes.
            EXPECT_EQ(enteredAgain, entered) << Describe(f, typed);
            EXPECT_EQ(ExitText(enteredAgain, f.type, f.format, f.useComma), shownAgain)
                << Describe(f, typed);
            if (display) {
                EXPECT_EQ(shownAgain, shown) << Describe(f, typed);
                EXPECT_EQ(entered.empty(), shown.empty()) << Describe(f, typed);
            }
            // No text at either stage may contain inf, whichever path an overflowing real takes.
            for (const std::u16string* text : {&shown, &entered}) {
                EXPECT_EQ(text->find(u"inf"), std::u16string::npos) << Describe(f, typed);
            }
        }
    }
}

// Formats go through ExitText: an accepted one shows the value, a refused one holds no value.
TEST(FormatCheck, AcceptedAndRefusedFormats) {
    // In this table, integer formats pass with one d or i, optionally with l, the flags -, +,
    // space and 0, and a width or precision up to 512. Star widths, other conversions, h or ll, #
    // or ', a lone % and a second conversion are refused. Reals pass only with L before f, F, e,
    // E, g or G.
    struct Case {
        TEditDataType type;
        std::u16string format;
        std::u16string expected; // empty: refused
    };
    const auto Integer = TEditDataType::Integer;
    const auto Real = TEditDataType::Real;
    const Case cases[] = {
        // Integer: the value 42.
        {Integer, u"%d", u"42"},
        {Integer, u"%ld", u"42"},
        {Integer, u"%i", u"42"},
        {Integer, u"%li", u"42"},
        {Integer, u"%+d", u"+42"},
        {Integer, u"% d", u" 42"},
        {Integer, u"[%-5d]", u"[42   ]"},
        {Integer, u"%-05d|", u"42   |"},
        {Integer, u"%.4d", u"0042"},
        {Integer, u"%%%d%%", u"%42%"},
        {Integer, u"\u5408\u8A08 %d \u5186", u"\u5408\u8A08 42 \u5186"},
        {Integer, std::u16string(u"%d\0%d", 5), u"42"}, // a NUL ends the format
        {Integer, u"no value", u""},
        {Integer, u"%d %d", u""},
        {Integer, u"%*d", u""},
        {Integer, u"%.*d", u""},
        {Integer, u"%s", u""},
        {Integer, u"%n", u""},
        {Integer, u"%x", u""},
        {Integer, u"%u", u""},
        {Integer, u"%c", u""},
        {Integer, u"%lld", u""},
        {Integer, u"%hd", u""},
        {Integer, u"%#d", u""},
        {Integer, u"%'d", u""},
        {Integer, u"%Lf", u""},
        {Integer, u"50%", u""},
        {Integer, u"%5", u""},
        {Integer, u"%513d", u""},
        {Integer, u"%99999999999999999999d", u""},
        {Integer, u"%.513d", u""},
        // Real: the value 2.5.
        {Real, u"%.2Lf", u"2.50"},
        {Real, u"%Lf", u"2.500000"},
        {Real, u"%LF", u"2.500000"},
        {Real, u"%.1Le", u"2.5e+00"},
        {Real, u"%LE", u"2.500000E+00"},
        {Real, u"%Lg", u"2.5"},
        {Real, u"%LG", u"2.5"},
        {Real, u"%#.0Lf", u"2."},
        {Real, u"%08.3Lf kg", u"0002.500 kg"},
        {Real, u"%d", u""},
        {Real, u"%f", u""},
        {Real, u"%lf", u""},
        {Real, u"%La", u""},
        {Real, u"%Lf%Lf", u""},
        {Real, u"%.*Lf", u""},
        {Real, u"%.513Lf", u""},
    };
    for (const Case& c : cases) {
        const std::u16string value = c.type == Integer ? u"42" : u"2.5";
        EXPECT_EQ(ExitText(value, c.type, c.format, false), c.expected) << Narrow(c.format);
    }
}

// Width 512 yields 512 units, and precision 512 yields 514 (2, point, 512 digits); both read back
// unchanged. 1e63 at %.2Lf gives 64 digits plus .00, 67 units: the limit applies to the number
// read back, not to the display. 1e300 exceeds it.
TEST(FormatCheck, LimitsAreInclusiveAndOutputIsInFull) {
    const std::u16string wide = ExitText(u"42", TEditDataType::Integer, u"%512d", false);
    EXPECT_EQ(wide.size(), 512u);
    EXPECT_EQ(EnterText(wide, TEditDataType::Integer, u"%512d"), wide) << "read back";
    const std::u16string precise = ExitText(u"2.5", TEditDataType::Real, u"%.512Lf", false);
    EXPECT_EQ(precise.size(), 514u);
    EXPECT_EQ(EnterText(precise, TEditDataType::Real, u"%.512Lf"), precise) << "read back";
    // No display limit of its own: a large real is shown in full while the field can read it
    // back (64 units of number), and refused when it cannot.
    EXPECT_EQ(ExitText(u"1e63", TEditDataType::Real, u"%.2Lf", false).size(), 67u);
    EXPECT_EQ(ExitText(u"1e300", TEditDataType::Real, u"%.2Lf", false), u"");
}

TEST(Extended, PrecisionIsInEffect) {
    // Everything above assumes the x87 unit computes with its full 64-bit significand.
    volatile long double one = 1.0L;
    // volatile keeps the sum from being folded at compile time. In double precision, 1 + 2^-63
    // would round back to 1.
    EXPECT_NE(one + 0x1p-63L, one);
}

// A process-wide locale with a decimal comma must change nothing.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The name is copied into a std::string because the pointer setlocale returns may be
        // overwritten by the later setlocale calls.
        saved_ = std::setlocale(LC_ALL, nullptr);
        // Tries the names in turn and keeps the first one the C library accepts; if none is
        // installed, the test is skipped.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"}) {
            if (std::setlocale(LC_ALL, name) != nullptr) {
                return;
            }
        }
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // Restores the saved locale, so later tests run with the locale that was active before.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

// Under the comma locale, a comma must still group, a point must still be read as the decimal
// point, and formatting must still write a point.
TEST_F(CommaLocale, ChangesNoResult) {
    EXPECT_EQ(ParseRealText(u"1,234.5"), 1234.5L);
    EXPECT_EQ(FormatReal(static_cast<long double>(2.675), 2, TEditRound::Round, true), u"2.68");
    EXPECT_EQ(ExitText(u"1234567.891", TEditDataType::Real, u"", true), u"1,234,567.89");
    EXPECT_EQ(ExitText(u"2.5", TEditDataType::Real, u"%.2Lf", false), u"2.50");
}
