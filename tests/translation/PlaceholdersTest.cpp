/*
 * Checks how placeholders are picked out of a text and compared between an original and its
 * translation. The tables cover printf conversions, numbers in braces, caret codes and line
 * breaks. The first test pins what is found and in which order, the second when a text counts as a
 * printf format, and the third what a translation lost or added. The comparison builds on counts,
 * so a placeholder that only moved is no difference.
 */
#include "Placeholders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn {
namespace {

using Found = std::vector<std::u16string>;

struct FoundCase {
    const char16_t* text;
    Found placeholders;
};

TEST(Placeholders, FoundInOrderOfAppearance) {
    // Near misses yield nothing: {x}, {} and the unclosed {3 are text, as is a caret before a
    // blank or "!"; "\r\n" is one placeholder, not two.
    const FoundCase cases[] = {
        {u"plain text", {}},
        {u"You found %d gold coins in %s.", {u"%d", u"%s"}},
        {u"%5.2f%% done, %-3ld left, %1$s and %2$*d", {u"%5.2f", u"%%", u"%-3ld", u"%1$s",
                                                        u"%2$*d"}},
        {u"%lld %hhx %zu %.*s %#o %+i %'d", {u"%lld", u"%hhx", u"%zu", u"%.*s", u"%#o", u"%+i",
                                             u"%'d"}},
        // A "%" that starts no conversion is text; a blank is no flag.
        {u"100% sure, 50% off, 5%", {}},
        {u"{0} met {12}; {x} {} {3", {u"{0}", u"{12}"}},
        {u"^C3Red^C and ^7 ^^ ^ ^!", {u"^C3", u"^C", u"^7", u"^^"}},
        {u"one\ntwo\r\nthree\rfour", {u"\n", u"\r\n", u"\r"}},
        {u"^C12%d{0}\n", {u"^C12", u"%d", u"{0}", u"\n"}},
    };
    for (const FoundCase& c : cases) {
        EXPECT_EQ(placeholdersOf(c.text), c.placeholders) ;
    }
}

TEST(Placeholders, PrintfFormatNeedsAConversionAndNoStrayPercent) {
    EXPECT_TRUE(isPrintfFormat(u"%d coins"));
    EXPECT_TRUE(isPrintfFormat(u"%d%% done"));
    EXPECT_FALSE(isPrintfFormat(u"100%% done"));   // only "%%"
    EXPECT_FALSE(isPrintfFormat(u"%d coins, 50% off"));  // a stray "%"
    EXPECT_FALSE(isPrintfFormat(u"{0} and ^C3"));
    EXPECT_FALSE(isPrintfFormat(u"100%"));
}

struct CheckCase {
    const char16_t* original;
    const char16_t* translation;
    Found lost;
    Found added;
    const char* described;
};

TEST(Placeholders, CheckCountsAndIgnoresOrder) {
    // Repeats count: "{0} of {1}" against "{0} von {0}" loses {1} and gains one {0}, although {0}
    // occurs in both.
    const CheckCase cases[] = {
        {u"%s has %d coins", u"%d Münzen hat %s", {}, {}, ""},
        {u"%s has %d coins", u"%s hat Münzen", {u"%d"}, {}, "lost %d"},
        {u"{0} of {1}", u"{0} von {0}", {u"{1}"}, {u"{0}"}, "lost {1}; added {0}"},
        {u"^C3Warning^C", u"Warnung", {u"^C3", u"^C"}, {}, "lost ^C3, ^C"},
        {u"Line one\nLine two", u"Zeile eins\r\nZeile zwei", {u"\n"}, {u"\r\n"},
         "lost \\n; added \\r\\n"},
        {u"%d, %d", u"%d", {u"%d"}, {}, "lost %d"},
        {u"Hello", u"Hallo %s", {}, {u"%s"}, "added %s"},
        {u"", u"", {}, {}, ""},
    };
    for (const CheckCase& c : cases) {
        const PlaceholderCheck check = checkPlaceholders(c.original, c.translation);
        EXPECT_EQ(check.lost, c.lost) << c.described;
        EXPECT_EQ(check.added, c.added) << c.described;
        EXPECT_EQ(check.ok(), c.lost.empty() && c.added.empty()) << c.described;
        // describe() names line breaks by their escapes and is empty when nothing differs.
        EXPECT_EQ(check.describe(), c.described);
        EXPECT_EQ(placeholdersAgree(c.original, c.translation), check.ok()) << c.described;
    }
}

}  // namespace
}  // namespace zarn
