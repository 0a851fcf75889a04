// The rule that turns a read translation into new texts, in memory: which entries count, and
// what is refused.
#include "TranslatedTexts.h"

#include <gtest/gtest.h>

#include "PoFile.h"

namespace zarn {
namespace {

// Dereferences the lookup unchecked, so a test may pass only names that CodePage knows. Both the
// long form "windows-1252" and the bare "1252" are used below.
CodePage page(const char* name) { return *CodePage::byName(name); }

// The key stays text rather than a number, so a test can pass malformed indexes such as "x1" or
// "". The line is simply what the entry claims; refusals quote it.
TranslationEntry entry(const char* key, std::u16string translation, long line,
                       bool fuzzy = false) {
    return TranslationEntry{key, std::move(translation), fuzzy, line};
}

TEST(TranslatedTexts, OnlyTranslatedEntriesCountInFileOrder) {
    TranslationFile file;
    file.entries = {
        entry("2", u"Zwei", 3),
        entry("0", u"", 5),               // not translated yet
        entry("1", u"Eins?", 7, true),    // fuzzy: not sure yet
        entry("3", u"Caf\u00e9", 9),
    };
    // With 4 items, the indexes 0 to 3 are in range, so the two missing entries are dropped for
    // being empty or fuzzy, not for their index.
    const std::vector<TranslatedText> texts =
        translatedTexts(file, "de.po", 4, page("windows-1252"));
    // Must stop the test on failure, since the lines below index texts[0] and texts[1].
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].index, 2u);
    EXPECT_EQ(texts[0].bytes, "Zwei");
    EXPECT_EQ(texts[0].line, 3);
    EXPECT_EQ(texts[1].index, 3u);
    // The bytes are in the code page, not UTF-8: U+00E9 becomes the single byte E9.
    EXPECT_EQ(texts[1].bytes, "Caf\xE9");
}

TEST(TranslatedTexts, PoStandInOfTheReservedByteBecomesTheByte) {
    TranslationFile file;
    file.entries = {entry("0", u"a\uF704b", 2)};
    file.po = true;
    // The literal is split because "\x04b" would be read as the one byte 4B.
    EXPECT_EQ(translatedTexts(file, "t.po", 1, page("1252")).front().bytes, "a\x04" "b");
    file.po = false;  // a CSV holds the byte as itself; U+F704 is no character of the page
    EXPECT_THROW(translatedTexts(file, "t.csv", 1, page("1252")), TranslationError);
}

// A translation taken as UTF-8 gives what it gives as UTF-16, bytes and refusals alike, on pages
// that write ASCII as it is and on pages that do not.
TEST(TranslatedTexts, TakenAsUtf8AsAsUtf16) {
    // A row's position becomes its key, so row 2 is the untranslated item. The last row is refused
    // on each page, as none of the four can write U+1F600.
    const std::vector<std::pair<std::string, std::u16string>> translations = {
        {"plain text %d", u"plain text %d"},
        {"\x01\x1A\x1C\x7F\t", u"\x01\x1A\x1C\x7F\t"},  // controls some pages move
        {"", u""},
        {"Caf\xC3\xA9", u"Caf\u00e9"},
        {"a\xEF\x9C\x84" "b", u"a\uF704b"},  // the PO stand-in
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", u"\u20AC \U0001F600"},
    };
    const std::string path = "t.po";
    for (const char* name : {"windows-1252", "windows-437", "windows-932", "KOI8-U"}) {
        // Each form needs its own rule object, because a rule remembers the items it has taken and
        // would refuse the second form as a duplicate.
        TranslatedTextRule fromUtf16(path, translations.size(), page(name), true);
        TranslatedTextRule fromUtf8(path, translations.size(), page(name), true);
        for (std::size_t i = 0; i < translations.size(); ++i) {
            const std::string key = std::to_string(i);
            TranslatedText expected;
            TranslatedText taken;
            const long line = static_cast<long>(i) + 1;
            const bool given = fromUtf16.take(key, translations[i].second, false, line, expected);
            // False covers both an empty translation and a refused one, so the two results must
            // agree before the outputs are worth comparing.
            EXPECT_EQ(fromUtf8.takeUtf8(key, translations[i].first, false, line, taken), given)
                << name << " " << i;
            if (given) {
                EXPECT_EQ(taken.bytes, expected.bytes) << name << " " << i;
                EXPECT_EQ(taken.index, i);
                EXPECT_EQ(taken.line, line);
            }
        }
        // Taken twice: refused as given already, however it is taken.
        TranslatedText unused;
        EXPECT_FALSE(fromUtf16.take("0", u"again", false, 9, unused));
        EXPECT_FALSE(fromUtf8.takeUtf8("0", "again", false, 9, unused));
        // The refused takes only returned false; finish() is what throws them as one message. It
        // is const and can be asked again, as happens for fromUtf16 below.
        const auto refusals = [](const TranslatedTextRule& rule) {
            try {
                rule.finish();
            } catch (const TranslationError& refused) {
                return std::string(refused.what());
            }
            return std::string();
        };
        // Without this, two rules that both lost their refusals would compare equal and pass.
        EXPECT_NE(refusals(fromUtf16), "");
        EXPECT_EQ(refusals(fromUtf8), refusals(fromUtf16)) << name;
    }
}

// Every refusal is listed, with file and line, and nothing is given back.
TEST(TranslatedTexts, ListsEveryRefusalAndGivesNothing) {
    TranslationFile file;
    file.entries = {
        entry("0", u"ok", 2),
        entry("x1", u"a", 4),
        entry("", u"b", 6),
        entry("7", u"c", 8),
        entry("0", u"again", 10),
        entry("1", u"\u0416\U0001F600", 12),
        entry("2", u"\U0001F600", 14),
    };
    try {
        translatedTexts(file, "de.po", 3, page("windows-1252"));
        // Reached only if nothing was thrown; without it, a call that accepted the file would pass
        // unnoticed.
        FAIL() << "took a file with refused entries";
    } catch (const TranslationError& error) {
        // Compares the whole message, so the order of the refusals and the closing line are fixed
        // too.
        EXPECT_EQ(std::string(error.what()),
                  "de.po:4: entry \"x1\": the index must be a number\n"
                  "de.po:6: entry without an index: the index must be a number\n"
                  "de.po:8: entry \"7\": the container has no item 7 (its items are 0 to 2)\n"
                  "de.po:10: entry \"0\": item 0 is already given on line 2\n"
                  "de.po:12: entry \"1\": \"\u0416\" (U+0416), character 1 of the translation, "
                  "cannot be written in windows-1252\n"
                  "de.po:14: entry \"2\": \"\U0001F600\" (U+1F600), character 1 of the "
                  "translation, cannot be written in windows-1252\n"
                  "nothing written");
    }
    // With no items there is no range to quote, so even index 0 gets its own wording.
    file.entries = {entry("0", u"a", 2)};
    try {
        translatedTexts(file, "t.csv", 0, page("windows-1252"));
        FAIL() << "took an entry of an empty container";
    } catch (const TranslationError& error) {
        EXPECT_NE(std::string(error.what()).find("has no item 0 (it has no items)"),
                  std::string::npos);
    }
}

TEST(TranslatedTexts, CodePageFromOptionFileOrFallback) {
    const CodePage fallback = page("windows-1252");
    // Exactly one of chosen and refusal is set in each case.
    struct Case {
        // The page asked for by option; nullopt means the option was left out.
        std::optional<std::string> given;
        // The page the file names; empty means it names none, which leaves the option or else the
        // fallback to decide.
        std::string named;
        const char* chosen;  // nullptr: refused with this message part
        const char* refusal;
    } cases[] = {
        {std::nullopt, "", "windows-1252", nullptr},
        {std::nullopt, "cp1251", "windows-1251", nullptr},
        {std::string("1251"), "windows-1251", "windows-1251", nullptr},  // the same page
        {std::string("932"), "", "windows-932", nullptr},
        {std::string("1250"), "windows-1251", nullptr,
         "de.po: the file's texts are in windows-1251 (the file says so), but --codepage asks "
         "for windows-1250; leave --codepage out or give windows-1251"},
        {std::nullopt, "klingon-1", nullptr,
         "de.po: the file names the code page \"klingon-1\", which is not a code page restext "
         "knows"},
    };
    for (const Case& c : cases) {
        try {
            // The option and the file's name are compared as pages, not as spellings: "1251"
            // agrees with "windows-1251", while "1250" conflicts with it and is refused.
            const CodePage chosen = codePageForTranslation(c.given, c.named, "de.po", fallback);
            EXPECT_EQ(chosen.name(), c.chosen ? c.chosen : "(refused)") << c.named;
        } catch (const TranslationError& error) {
            EXPECT_EQ(std::string(error.what()), c.refusal ? c.refusal : "(taken)") << c.named;
        }
    }
}

}  // namespace
}  // namespace zarn
