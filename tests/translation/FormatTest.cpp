// PO and CSV files as restext writes and reads them, checked against gettext's own tools.
#include <gtest/gtest.h>

#include <algorithm>

#include "CsvFile.h"
#include "PoFile.h"
#include "TestSupport.h"

namespace zarn {
namespace {

using namespace std::string_literals;
using test::readFile;
using test::runCommand;
using test::TempDir;
using test::writeFile;

// Texts that need every kind of escaping, as the code page decodes them.
std::vector<SourceEntry> trickyEntries() {
    const char16_t* texts[] = {
        u"Hello",
        u"",
        u"Say \"hi\", \\n is not a line break",
        u"two\nlines\n",
        u"line\nbreak inside",
        u"\ttab, CR\r, bell\a, SOH\x01, DEL\x7F",
        u"zero \u2400 byte, caf\u00e9 \u20ac, stand-in \uF7D2",
        u"\n",
    };
    std::vector<SourceEntry> entries;
    // Offsets count from 0 and positions from 50: "Hello" lies at offset 0, position 50, and the
    // empty text after it at offset 6, position 56.
    std::int32_t position = 50;
    for (const char16_t* text : texts) {
        SourceEntry entry;
        entry.index = static_cast<std::int32_t>(entries.size());
        entry.offset = position - 50;
        entry.position = position;
        entry.text = text;
        // One more than the text's UTF-16 length, so even the empty text takes up a unit and no
        // two entries share a position.
        entry.size = static_cast<std::int32_t>(entry.text.size() + 1);
        position += entry.size;
        entries.push_back(entry);
    }
    return entries;
}

// A pair of surrogates becomes one four-byte character, while a surrogate without its partner
// becomes U+FFFD (EF BF BD) and the text around it is kept. U+07FF and U+0800 lie on either side
// of the step from two to three bytes, and U+FFFF is the last character of three.
TEST(Utf8Of, EveryCharacterAndAStandInForAnUnpairedSurrogate) {
    const struct {
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {u"", ""},
        {u"A\u00e9\u20ac\U0001F600", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {u"\u07FF\u0800\uFFFF", "\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {u"a"s + char16_t(0xD83D) + u"!", "a\xEF\xBF\xBD!"},  // a high surrogate alone
        {u"a"s + char16_t(0xDE00), "a\xEF\xBF\xBD"},          // a low one alone
        {std::u16string(1, char16_t(0xD83D)) + char16_t(0xD83D) + char16_t(0xDE00),
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // the second high surrogate pairs
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8Of(c.text), c.utf8) << c.utf8;
        // Starting from "x" shows that appendUtf8 adds to what the string holds instead of
        // replacing it.
        std::string appended = "x";
        appendUtf8(appended, c.text);
        EXPECT_EQ(appended, "x" + c.utf8);
    }
}

PoHeader header(bool pot) {
    return PoHeader{"gametext.res", "windows-1252", "2026-12-15 05:58+0000", pot};
}

// msgfmt compiles the file with its checks on and the result is thrown away: only the exit status
// counts, and its error output explains a failure. Both kinds of header are tried on the same
// entries.
TEST(PoWrite, PassesMsgfmtCheckAsPoAndPot) {
    TempDir dir;
    for (const bool pot : {false, true}) {
        const std::string path = dir / (pot ? "texts.pot" : "texts.po");
        writeFile(path, writePo(trickyEntries(), header(pot)));
        const auto check = runCommand("msgfmt --check -o /dev/null " + path);
        EXPECT_EQ(check.status, 0) << path << "\n" << check.errors;
    }
}

TEST(PoWrite, EntryLayout) {
    const std::string po = writePo(trickyEntries(), header(false));
    EXPECT_NE(po.find("\"Content-Type: text/plain; charset=UTF-8\\n\"\n"), std::string::npos);
    EXPECT_NE(po.find("\n#. Offset 0, Position 50, Size 6\nmsgctxt \"0\"\nmsgid \"Hello\"\n"
                      "msgstr \"\"\n"),
              std::string::npos);
    EXPECT_NE(po.find("msgid \"Say \\\"hi\\\", \\\\n is not a line break\"\n"), std::string::npos);
    // A text with a break inside starts with an empty string and then takes one quoted line for
    // each of its own lines, with the \n escape at the end of the line it closes.
    EXPECT_NE(po.find("msgid \"\"\n\"line\\n\"\n\"break inside\"\n"), std::string::npos);
    EXPECT_NE(po.find("msgid \"\"\n\"two\\n\"\n\"lines\\n\"\n"), std::string::npos);
    EXPECT_NE(po.find("msgid \"\\n\"\n"), std::string::npos)
        << "a lone line break stays on one line";
    EXPECT_NE(po.find("\\001"), std::string::npos);
}

// msgen copies every msgid into its msgstr: reading that back must give each text exactly,
// which proves the escaping from both sides. msgcat and msgmerge rewrite the file their way.
TEST(PoRead, ReadsWhatGettextToolsWrite) {
    TempDir dir;
    const std::vector<SourceEntry> entries = trickyEntries();
    // The template is needed by msgmerge as the reference; the .po file is what msgen fills in.
    writeFile(dir / "texts.pot", writePo(entries, header(true)));
    writeFile(dir / "texts.po", writePo(entries, header(false)));

    // The order matters: en.po, written by msgen, is the input of both later commands. The narrow
    // width makes msgcat break the strings anew.
    const std::string commands[] = {
        "msgen " + (dir / "texts.po") + " -o " + (dir / "en.po"),
        "msgcat --width=30 " + (dir / "en.po") + " -o " + (dir / "cat.po"),
        "msgmerge --quiet " + (dir / "en.po") + " " + (dir / "texts.pot") + " -o " +
            (dir / "merged.po"),
    };
    for (const std::string& command : commands) {
        const auto run = runCommand(command);
        ASSERT_EQ(run.status, 0) << command << "\n" << run.errors;
    }
    for (const char* name : {"en.po", "cat.po", "merged.po"}) {
        const std::vector<TranslationEntry> read = readPo(dir / name);
        ASSERT_EQ(read.size(), entries.size()) << name;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The key is the msgctxt, which holds the entry's index as decimal text.
            EXPECT_EQ(read[i].key, std::to_string(entries[i].index)) << name;
            EXPECT_EQ(read[i].translation, entries[i].text) << name << " entry " << i;
            EXPECT_FALSE(read[i].fuzzy) << name;
        }
    }
    // Entries start where their msgctxt is, also after msgcat rewrapped the file.
    const std::string cat = readFile(dir / "cat.po");
    const std::vector<TranslationEntry> read = readPo(dir / "cat.po");
    for (const TranslationEntry& entry : read) {
        // The expected line is 1 plus the line breaks before the entry's msgctxt; the closing
        // quote in the search keeps key 1 from matching a longer number.
        long line = 1;
        const std::size_t at = cat.find("msgctxt \"" + entry.key + "\"");
        for (std::size_t i = 0; i < at; ++i) line += cat[i] == '\n';
        EXPECT_EQ(entry.line, line) << entry.key;
    }
}

TEST(PoRead, FuzzyObsoleteAndHeader) {
    TempDir dir;
    const std::string path = dir / "t.po";
    writeFile(path,
              "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
              "#, fuzzy\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"guess\"\n\n"
              "# translator's note\nmsgctxt \"2\"\nmsgid \"b\"\nmsgstr \"sure\"\n\n"
              "#~ msgctxt \"3\"\n#~ msgid \"c\"\n#~ msgstr \"gone\"\n");
    const std::vector<TranslationEntry> read = readPo(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_TRUE(read[0].fuzzy);
    EXPECT_EQ(read[0].line, 5);
    EXPECT_FALSE(read[1].fuzzy);
    EXPECT_EQ(read[1].translation, u"sure");
    EXPECT_EQ(read[1].line, 10);
}

TEST(PoRead, RefusesBrokenFilesNamingTheLine) {
    const std::string head =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const struct {
        const char* what;
        std::string content;
        const char* expected;  // part of the message, after "PATH"
    } cases[] = {
        {"unterminated string", head + "msgctxt \"1\"\nmsgid \"a\nmsgstr \"b\"\n", ":6: "},
        {"unknown keyword", head + "msgctxt \"1\"\nmsgid \"a\"\nmsgtxt \"b\"\n", ":6: "},
        {"duplicate entry",
         head + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\"\n\nmsgctxt \"1\"\nmsgid \"a\"\n"
                "msgstr \"b\"\n",
         ":9: duplicate message definition"},
        {"no msgctxt", head + "msgid \"a\"\nmsgstr \"b\"\n", ":4: an entry without msgctxt"},
        {"plural", head + "msgctxt \"1\"\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n",
         ":4: entry 1: plural entries are not supported"},
        {"other charset",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n",
         ": the charset ISO-8859-1 is not supported"},
        {"not UTF-8", head + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xE9\"\n",
         ":6: invalid multibyte sequence"},
    };
    TempDir dir;
    const std::string path = dir / "broken.po";
    for (const auto& c : cases) {
        writeFile(path, c.content);
        try {
            readPo(path);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const TranslationError& error) {
            EXPECT_NE(std::string(error.what()).find(path + c.expected), std::string::npos)
                << c.what << ": " << error.what();
        }
    }
}

TEST(PoRead, MissingFileIsAnOpenFailure) {
    TempDir dir;
    try {
        readPo(dir / "none.po");
        FAIL() << "read a missing file";
    } catch (const TranslationError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + (dir / "none.po") + "\". No such file or directory");
    }
}

// Files of every size are read whole, the large ones (which lie in huge pages where the
// system gives them) included, to their last byte.
TEST(ReadFileBytes, ReadsFilesOfEverySizeWhole) {
    TempDir dir;
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // The sizes lie just below, at and just above 4 MiB, and well beyond it, next to an empty and
    // a one-byte file.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, 4 * kMiB - 1, 4 * kMiB, 4 * kMiB + 3, 9 * kMiB}) {
        std::string bytes(size, '\0');
        // 23 divides no power of two, so a block read to a wrong place at a page or MiB distance
        // would not match.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
        writeFile(dir / "t.po", bytes);
        const ByteBuffer read = readFileBytes(dir / "t.po");
        EXPECT_EQ(read.size(), size);
        // Compared as a truth value, so a failure prints the size and not megabytes of text.
        EXPECT_TRUE(read.view() == bytes) << size;
        EXPECT_TRUE(ByteBuffer(std::string_view(bytes)).view() == bytes) << size;
    }
}

TEST(CsvWrite, ParsesBackToTheSameTexts) {
    const std::vector<SourceEntry> entries = trickyEntries();
    const std::string csv = writeCsv(entries);
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF") << "byte order mark for spreadsheets";
    const std::vector<CsvRecord> records = parseCsv(csv, "x.csv");
    ASSERT_EQ(records.size(), entries.size() + 1);
    EXPECT_EQ(records[0].fields, (std::vector<std::string>{"index", "offset", "position", "size",
                                                           "source", "translation"}));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CsvRecord& record = records[i + 1];
        ASSERT_EQ(record.fields.size(), 6u);
        EXPECT_EQ(record.fields[0], std::to_string(entries[i].index));
        EXPECT_EQ(record.fields[4], utf8Of(entries[i].text)) << "entry " << i;
        EXPECT_EQ(record.fields[5], "");
    }
}

// What the window writes: the texts with the translations made so far, and the code page, read
// back as they went in; msgfmt compares the printf conversions of the c-format entries.
TEST(TranslationWrite, TranslationsAndCodePageReadBack) {
    std::vector<SourceEntry> entries(4);
    // One pair for each concern: a real conversion, an entry not yet translated, a "%" that is no
    // conversion together with a line break in the translation, and the character U+0004, which a
    // PO string may not hold.
    const char16_t* texts[][2] = {
        {u"You found %d gold coins.", u"Du hast %d Goldm\u00fcnzen gefunden."},
        {u"Hello", u""},
        {u"100% sure", u"Ganz sicher\nwirklich"},
        {u"Reserved \u0004 byte", u"Reserviertes \u0004 Byte"},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].index = static_cast<std::int32_t>(i);
        entries[i].text = texts[i][0];
        entries[i].translation = texts[i][1];
    }
    TempDir dir;
    const std::string po = writePo(entries, header(false));
    EXPECT_NE(po.find("#, c-format\nmsgctxt \"0\"\n"), std::string::npos);
    EXPECT_EQ(po.find("#, c-format\nmsgctxt \"2\"\n"), std::string::npos) << "no conversion";
    EXPECT_NE(po.find("\"X-Zarn-Codepage: windows-1252\\n\"\n"), std::string::npos);
    writeFile(dir / "de.po", po);
    auto check = runCommand("msgfmt --check -o /dev/null " + (dir / "de.po"));
    EXPECT_EQ(check.status, 0) << check.errors;

    std::string codePage;
    const std::vector<TranslationEntry> fromPo = readPo(dir / "de.po", &codePage);
    EXPECT_EQ(codePage, "windows-1252");
    writeFile(dir / "de.csv", writeCsv(entries, "windows-1251"));
    // codePage is used again, and the CSV names another code page than the PO file, so a value
    // left over from the first reading would show.
    const std::vector<TranslationEntry> fromCsv = readCsv(dir / "de.csv", &codePage);
    EXPECT_EQ(codePage, "windows-1251");
    ASSERT_EQ(fromPo.size(), entries.size());
    ASSERT_EQ(fromCsv.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::u16string inPo = entries[i].translation;
        std::replace(inPo.begin(), inPo.end(), kPoReservedChar, kPoReservedCharStandIn);
        EXPECT_EQ(fromPo[i].translation, inPo) << i;
        EXPECT_EQ(fromCsv[i].translation, entries[i].translation) << i;
    }

    // A translation that drops the conversion is what msgfmt --check catches.
    entries[0].translation = u"Du hast Gold gefunden.";
    writeFile(dir / "bad.po", writePo(entries, header(false)));
    check = runCommand("msgfmt --check -o /dev/null " + (dir / "bad.po"));
    EXPECT_NE(check.status, 0);
}

TEST(CsvRead, CodePageInTheSourceColumnName) {
    // The name is taken from the brackets with blanks trimmed, whatever the case of the column
    // name, its place or the separator. Empty brackets and a column that is only similar
    // ("sources") give an empty name.
    const struct {
        const char* header;
        const char* codePage;
    } cases[] = {
        {"index,source (windows-1251),translation", "windows-1251"},
        {"INDEX;Source ( cp1250 );Translation", "cp1250"},
        {"index,source,translation", ""},
        {"index,source (),translation", ""},
        {"index,sources (x),translation", ""},
        {"index,translation,source (932)", "932"},
    };
    for (const auto& c : cases) {
        // Starts with a value no case expects, so a reader that leaves it alone fails where an
        // empty name is due.
        std::string codePage = "unset";
        readCsvText(std::string(c.header) + "\r\n", "t.csv", &codePage);
        EXPECT_EQ(codePage, c.codePage) << c.header;
    }
}

TEST(CsvParse, FieldsAndRecordLines) {
    const struct {
        const char* what;
        const char* text;
        std::vector<std::vector<std::string>> records;
        std::vector<long> lines;
    } cases[] = {
        {"plain, LF", "a,b\nc,d\n", {{"a"s, "b"s}, {"c"s, "d"s}}, {1, 2}},
        {"CRLF, no final break", "a,b\r\nc,d", {{"a"s, "b"s}, {"c"s, "d"s}}, {1, 2}},
        {"quoted comma and quote", "\"x, \"\"y\"\"\",z\n", {{"x, \"y\""s, "z"s}}, {1}},
        {"line breaks in a field",
         "\"one\ntwo\r\nthree\",b\nnext,\n",
         {{"one\ntwo\r\nthree"s, "b"s}, {"next"s, ""s}},
         {1, 4}},
        {"empty fields and lines", ",,\n\n\"\"\n", {{""s, ""s, ""s}, {""s}}, {1, 3}},
        {"byte order mark", "\xEF\xBB\xBFindex\n", {{"index"s}}, {1}},
        {"UTF-8", "\xC3\xA9,\xE2\x82\xAC\n", {{"\xC3\xA9"s, "\xE2\x82\xAC"s}}, {1}},
    };
    for (const auto& c : cases) {
        const std::vector<CsvRecord> records = parseCsv(c.text, "t.csv");
        ASSERT_EQ(records.size(), c.records.size()) << c.what;
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].fields, c.records[i]) << c.what;
            EXPECT_EQ(records[i].line, c.lines[i]) << c.what;
        }
    }
}

TEST(CsvParse, RefusesBrokenQuotingNamingTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"a,b\n\"open\nstill open", "t.csv:2: a quoted field is not closed"},
        {"a,b\n\"x\"y,z\n", "t.csv:2: text after the closing quote of a field"},
        {"a\nb\nsay \"hi\",c\n", "t.csv:3: a quote inside an unquoted field"},
        {"a\n\xFF\n", "t.csv:2: the text is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        try {
            parseCsv(c.text, "t.csv");
            ADD_FAILURE() << c.message << ": parsed";
        } catch (const TranslationError& error) {
            // rfind from position 0 tests for a prefix, so the message may go on after the
            // expected part.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

TEST(CsvRead, TakesIndexAndTranslationColumnsInAnyOrder) {
    TempDir dir;
    const std::string path = dir / "t.csv";
    writeFile(path, "Translation,note,INDEX\r\n\"Hallo,\nWelt\",x,0\r\n,,\r\n,y,3\r\nneu\r\n");
    const std::vector<TranslationEntry> entries = readCsv(path);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "0");
    EXPECT_EQ(entries[0].translation, u"Hallo,\nWelt");
    EXPECT_EQ(entries[0].line, 2);
    EXPECT_EQ(entries[1].key, "3");
    EXPECT_EQ(entries[1].translation, u"");
    EXPECT_EQ(entries[2].key, "") << "a record without its index column";
    EXPECT_EQ(entries[2].line, 6);

    writeFile(path, "index,source\r\n0,a\r\n");
    EXPECT_THROW(readCsv(path), TranslationError);
}

}  // namespace
}  // namespace zarn
