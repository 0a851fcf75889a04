// The PO reader: what it accepts and refuses, with its messages, checked against msgfmt --check,
// and its readings compared with gettext's own reader (libgettextpo) on the files gettext's
// tools write.
#include <gtest/gtest.h>

#include <filesystem>

#include "GettextPoComparison.h"
#include "PoReader.h"
#include "TestSupport.h"

namespace zarn {
namespace {

using test::readFile;
using test::runCommand;
using test::TempDir;
using test::writeFile;

const std::string kHead = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

// Puts each message on its own line with no break at the end, so a reading without errors gives
// the empty string and the order of the messages counts in a comparison.
std::string joined(const std::vector<PoProblem>& problems) {
    std::string text;
    for (const PoProblem& problem : problems) text += (text.empty() ? "" : "\n") + problem.message;
    return text;
}

// An entry as a line of text, for comparing readings at a glance.
std::string shown(const PoEntry& entry) {
    std::string text = std::to_string(entry.line) + ":";
    const auto part = [&text](const char* name, std::string_view value) {
        text += name;
        text += value;
        text += ']';
    };
    // An absent part is left out, while an empty one still shows its brackets, so an entry without
    // a msgctxt and one with msgctxt "" look different.
    if (entry.context) part(" ctxt[", *entry.context);
    part(" id[", entry.id);
    if (entry.idPlural) part(" plural[", *entry.idPlural);
    for (const std::string_view translation : entry.translations) part(" str[", translation);
    if (entry.fuzzy) text += " fuzzy";
    if (entry.obsolete) text += " obsolete";
    return text;
}

std::vector<std::string> shown(const std::vector<PoEntry>& entries) {
    std::vector<std::string> lines;
    for (const PoEntry& entry : entries) lines.push_back(shown(entry));
    return lines;
}

// The reading with each entry handed on as it is taken in, shown as one reading: it must equal
// the reading that keeps the entries.
std::string readByEntry(const std::string& text) {
    std::vector<PoEntry> handedOn;
    PoFileContent read =
        parsePo(text, "t.po", [&handedOn](PoEntry& entry) { handedOn.push_back(entry); });
    // With a callback, parsePo keeps no entries itself, which this check pins; the copies gathered
    // above are then put in their place so that both readings go through the same printing.
    EXPECT_EQ(read.entries.size(), 0u);
    read.entries = std::move(handedOn);
    std::string lines = joined(read.errors);
    for (const std::string& line : shown(read.entries)) lines += "\n" + line;
    return lines;
}

// Same layout as readByEntry, errors first and then one line per entry, so that the two can be
// compared as strings.
std::string readAtOnce(const std::string& text) {
    const PoFileContent read = parsePo(text, "t.po");
    std::string lines = joined(read.errors);
    for (const std::string& line : shown(read.entries)) lines += "\n" + line;
    return lines;
}

// The header is read as an entry of its own, with an empty msgid and no msgctxt; "\n" here is the
// break that the escape in the file stands for.
const std::string kHeaderShown = "1: id[] str[Content-Type: text/plain; charset=UTF-8\n]";

TEST(PoReader, AcceptsWhatGettextToolsAndEditorsWrite) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> entries;
    } cases[] = {
        {"comments of every kind, flags, previous strings, obsolete entries",
         kHead +
             "# translator's note\n#. Offset 0\n#: gametext.res:0\n#, fuzzy, c-format\n"
             "#| msgctxt \"0\"\n#| msgid \"old\"\nmsgctxt \"0\"\nmsgid \"new\"\nmsgstr \"neu\"\n\n"
             "#, fuzzy\n#~ msgctxt \"1\"\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n",
         {kHeaderShown, "10: ctxt[0] id[new] str[neu] fuzzy",
          "15: ctxt[1] id[gone] str[weg] fuzzy obsolete"}},
        {"strings over several lines and every escape",
         kHead + "msgctxt \"0\"\nmsgid \"\"\n\"a\\n\"\n\"b\"\nmsgstr \"\"\n"
                 "\"\\t\\\"\\\\\\a\\b\\f\\v\\r\"\n\"\\101\\x42\\7\\1234\\x4a4a\"\n",
         {kHeaderShown, "4: ctxt[0] id[a\nb] str[\t\"\\\a\b\f\v\rAB\aS4J]"}},
        {"only the last flags line before an entry says whether it is fuzzy",
         kHead + "#, fuzzy\n#, msgid \"Hello\"\nmsgid \"a\"\nmsgstr \"x\"\n\n"
                 "#, fuzzy\n#, c-format\nmsgid \"b\"\nmsgstr \"x\"\n\n"
                 "#, fuzzy\n#,\nmsgid \"c\"\nmsgstr \"x\"\n\n"
                 "#, fuzzy\n#! c-format\nmsgid \"d\"\nmsgstr \"x\"\n\n"
                 "#, c-format\n#, fuzzy\nmsgid \"e\"\nmsgstr \"x\"\n\n"
                 "#, fuzzy\n#. note\n#: prog.c:5\n#| msgid \"f\"\nmsgid \"f\"\nmsgstr \"x\"\n",
         {kHeaderShown, "6: id[a] str[x]", "11: id[b] str[x]", "16: id[c] str[x]",
          "21: id[d] str[x]", "26: id[e] str[x] fuzzy", "33: id[f] str[x] fuzzy"}},
        {"CR LF line ends",
         "msgid \"\"\r\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\r\n\r\n"
         "#, fuzzy\r\nmsgctxt \"0\"\r\nmsgid \"a\"\r\nmsgstr \"\"\r\n\"b\"\r\n",
         {kHeaderShown, "5: ctxt[0] id[a] str[b] fuzzy"}},
        {"a backslash at the end of a line continues it",
         kHead + "msgctxt \"0\"\nmsgid \"a\"\nmsgstr \"ab\\\ncd\"\nmsg\\\nctxt \"1\"\nmsgid \"b\" "
                 "msgstr \"x\"\n",
         {kHeaderShown, "4: ctxt[0] id[a] str[abcd]", "9: ctxt[1] id[b] str[x]"}},
        {"plural entries, UTF-8 text",
         kHead + "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\n"
                 "msgstr[1] \"Dat\xC3\xA9ien \xE2\x82\xAC\"\n",
         {kHeaderShown, "4: id[file] plural[files] str[Datei] str[Dat\xC3\xA9ien \xE2\x82\xAC]"}},
        {"keywords and strings without blanks between them, tabs and form feeds",
         kHead + "msgctxt\"0\"msgid\t\"a\"\fmsgstr\"b\"",
         {kHeaderShown, "4: ctxt[0] id[a] str[b]"}},
        {"ASCII named as the charset",
         "msgid \"\"\nmsgstr \"charset=US-ASCII\"\nmsgid \"a\" msgstr \"b\"\n",
         {"1: id[] str[charset=US-ASCII]", "3: id[a] str[b]"}},
        {"an empty file", "", {}},
        // Found by the differential fuzz target: gettext's reader drops a character it put back
        // once it has seen the end of the file.
        {"#~ and a backslash at the very end", "#~\\", {}},
    };
    for (const auto& c : cases) {
        const PoFileContent read = parsePo(c.text, "t.po");
        EXPECT_EQ(joined(read.errors), "") << c.what;
        EXPECT_EQ(shown(read.entries), c.entries) << c.what;
        // The readings are compared by content with that of libgettextpo; an empty string means
        // that they agree.
        EXPECT_EQ(differenceFromGettext(read, readWithGettext(c.text)), "") << c.what;
        EXPECT_EQ(readByEntry(c.text), readAtOnce(c.text)) << c.what;
    }
}

TEST(PoReader, WarnsOfAMissingCharsetButForATemplate) {
    const std::string text = "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"\"\nmsgstr \"x\"\n";
    EXPECT_EQ(
        parsePo(text, "t.po").warnings,
        std::vector<std::string>{"t.po: the header names no charset; the file is read as UTF-8"});
    EXPECT_EQ(parsePo(text, "t.pot").warnings, std::vector<std::string>{});
    EXPECT_TRUE(parsePo(text, "t.po").errors.empty());
    EXPECT_TRUE(parsePo("msgid \"\"\nmsgstr \"charset=CHARSET\\n\"\n", "t.pot").warnings.empty());
}

// Each refusal with its exact messages. msgfmtRefuses: msgfmt --check refuses the file as well;
// where it does not, gettext would have cut a text short, ignored entries or read another
// encoding, and the reader says so instead.
TEST(PoReader, RefusesWhatMsgfmtRefusesWithItsMessages) {
    const struct {
        const char* what;
        std::string text;
        std::string messages;
        // False marks the cases in which the reader is stricter than msgfmt, and the test then
        // requires msgfmt to accept the file.
        bool msgfmtRefuses;
    } cases[] = {
        {"a string not closed", kHead + "msgctxt \"1\"\nmsgid \"a\nmsgstr \"b\"\n",
         "t.po:6: end-of-line within string", true},
        {"a string not closed at the end", kHead + "msgid \"a\" msgstr \"b",
         "t.po:4: end-of-file within string", true},
        {"an unknown keyword", kHead + "msgctxt \"1\"\nmsgid \"a\"\nmsgtxt \"b\"\n",
         "t.po:6: keyword \"msgtxt\" unknown\nt.po:5: missing 'msgstr' section\nt.po:6: syntax "
         "error",
         true},
        {"a missing msgstr",
         kHead + "msgctxt \"1\"\nmsgid \"a\"\n\nmsgctxt \"2\"\nmsgid \"b\"\nmsgstr \"\"\n",
         "t.po:5: missing 'msgstr' section", true},
        {"text outside strings", kHead + "msgid \"a\"\nmsgstr \"b\" c\n",
         "t.po:5: keyword \"c\" unknown\nt.po:5: syntax error", true},
        {"a comment inside an entry", kHead + "msgid \"a\"\n# note\nmsgstr \"b\"\n",
         "t.po:4: missing 'msgstr' section\nt.po:6: syntax error", true},
        {"the same msgctxt and msgid twice",
         kHead + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\"\n\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr "
                 "\"b\"\n",
         "t.po:9: duplicate message definition (t.po:5: this is the location of the first "
         "definition)",
         true},
        {"an obsolete entry repeating a live one",
         kHead + "msgid \"a\"\nmsgstr \"b\"\n#~ msgid \"a\"\n#~ msgstr \"c\"\n",
         "t.po:6: duplicate message definition (t.po:4: this is the location of the first "
         "definition)",
         true},
        {"two header entries", kHead + kHead,
         "t.po:4: duplicate message definition (t.po:1: this is "
         "the location of the first definition)",
         true},
        {"an unknown escape", kHead + "msgid \"a\"\nmsgstr \"\\q\"\n",
         "t.po:5: invalid control sequence", true},
        {"U+0004, which separates msgctxt from msgid in compiled catalogs",
         kHead + "msgctxt \"1\\004\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "t.po:4: context separator <EOT> within string", true},
        {"bytes that are not UTF-8", kHead + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xE9t\xE9\"\n",
         "t.po:6: invalid multibyte sequence\nt.po:6: invalid multibyte sequence", true},
        {"a UTF-8 character cut at the end of the line",
         kHead + "msgid \"a\"\nmsgstr \"\xE2\x82\n\"",
         "t.po:5: incomplete multibyte sequence at end of line\nt.po:6: end-of-line within string\n"
         "t.po:6: end-of-file within string",
         true},
        {"a surrogate", kHead + "msgid \"a\"\nmsgstr \"\xED\xA0\x80\"\n",
         "t.po:5: invalid multibyte sequence\nt.po:5: invalid multibyte sequence\n"
         "t.po:5: invalid multibyte sequence",
         true},
        {"#~ on some lines of an entry only", kHead + "#~ msgid \"a\"\nmsgstr \"b\"\n",
         "t.po:5: inconsistent use of #~", true},
        {"plural forms not numbered from 0",
         kHead + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"b\"\nmsgstr[0] \"c\"\n",
         "t.po:6: first plural form has nonzero index\nt.po:7: plural form has wrong index", true},
        {"plural forms without msgid_plural", kHead + "msgid \"a\"\nmsgstr[0] \"b\"\n",
         "t.po:4: missing 'msgid_plural' section", true},
        {"msgid_plural without plural forms", kHead + "msgid \"a\"\nmsgid_plural \"as\"\n",
         "t.po:4: missing 'msgstr[]' section", true},
        {"a domain directive",
         kHead + "domain \"menus\"\nmsgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "t.po:4: domain \"menus\": the entries after a domain directive belong to another "
         "catalog, which restext does not read; remove the directive",
         true},
        {"the same entry before and after a domain directive",
         kHead + "msgid \"a\" msgstr \"b\"\ndomain \"x\"\nmsgid \"a\" msgstr \"b\"\n",
         "t.po:5: domain \"x\": the entries after a domain directive belong to another catalog, "
         "which restext does not read; remove the directive",
         true},
        {"another charset",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
         "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\xE9\"\n",
         "t.po: the charset ISO-8859-1 is not supported; convert the file to UTF-8 first (msgconv "
         "-t UTF-8)",
         false},
        {"a zero byte in a msgstr", kHead + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"b\\0c\"\n",
         "t.po:6: a zero byte (\\0) in a translation; gettext's tools end the text there, so "
         "write it as \xE2\x90\x80 (U+2400), as restext exports it",
         false},
        {"a zero byte in a later part of a msgstr",
         kHead + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"abc\"\n\"\\0def\"\n",
         "t.po:7: a zero byte (\\0) in a translation; gettext's tools end the text there, so "
         "write it as \xE2\x90\x80 (U+2400), as restext exports it",
         false},
        {"a zero byte in a msgctxt",
         kHead + "msgctxt \"1\" \"\\000x\"\nmsgid \"a\"\nmsgstr \"b\"\n",
         "t.po:4: a zero byte (\\0) in a msgctxt; gettext's tools end the text there", false},
        {"an escape that is not UTF-8", kHead + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"\\351\"\n",
         "t.po:4: the msgstr is not valid UTF-8", false},
        {"bytes that are not UTF-8 before the header names the charset",
         "msgid \"a\"\nmsgstr \"\xE9\"\n\n" + kHead, "t.po:1: the msgstr is not valid UTF-8",
         false},
        {"an escape that is not UTF-8 after a character that is",
         kHead + "msgctxt \"1\"\nmsgid \"a\"\nmsgstr \"caf\xC3\xA9\" \"\\251\"\n",
         "t.po:4: the msgstr is not valid UTF-8", false},
        {"bytes that are not UTF-8 in the msgctxt before the header",
         "msgctxt \"\xE9\"\nmsgid \"a\"\nmsgstr \"b\"\n\n" + kHead,
         "t.po:1: the msgctxt is not valid UTF-8", false},
    };
    TempDir dir;
    const std::string path = dir / "t.po";
    for (const auto& c : cases) {
        // The text is parsed under the short name "t.po", so the expected messages do not depend
        // on the temporary folder; the file on disk is for msgfmt alone.
        const PoFileContent read = parsePo(c.text, "t.po");
        EXPECT_EQ(joined(read.errors), c.messages) << c.what;
        EXPECT_EQ(differenceFromGettext(read, readWithGettext(c.text)), "") << c.what;
        EXPECT_EQ(readByEntry(c.text), readAtOnce(c.text)) << c.what;
        writeFile(path, c.text);
        const auto msgfmt = runCommand("msgfmt --check -o /dev/null " + path);
        // The test fails either way, when msgfmt accepts a file marked as refused and when it
        // refuses one marked as accepted.
        EXPECT_EQ(msgfmt.status != 0, c.msgfmtRefuses) << c.what << "\n" << msgfmt.errors;
    }
}

// What restext exports, run through gettext's tools the way translators do, and every seed of
// the fuzz target: our reading equals gettext's.
TEST(PoReader, ReadsAsGettextDoesWhatItsToolsWrite) {
    TempDir dir;
    const std::string pot = dir / "texts.pot";
    // The template has one entry for each matter the tools handle in their own way: plain text, a
    // text over several lines, and quotes, an accent and an octal escape.
    writeFile(
        pot,
        kHead +
            "#. Offset 0, Position 50, Size 6\nmsgctxt \"0\"\nmsgid \"Hello\"\n"
            "msgstr \"\"\n\nmsgctxt \"1\"\nmsgid \"\"\n\"two\\n\"\n\"lines\\n\"\nmsgstr \"\"\n\n"
            "msgctxt \"2\"\nmsgid \"Say \\\"hi\\\", caf\xC3\xA9 \\001\"\nmsgstr \"\"\n");
    // The commands build on each other and must run in this order. msgen.po, with every msgid as
    // its translation, feeds msgcat and msgmerge. sed changes one msgid so that msgmerge meets a
    // text that is similar but not the same; --previous makes it keep the old msgid in comments,
    // and msgattrib turns the fuzzy entries of the result into obsolete ones. Together they
    // produce notations that a plain export lacks.
    const std::string commands[] = {
        "msginit --no-translator -l de_DE.UTF-8 -i " + pot + " -o " + (dir / "msginit.po"),
        "msgen " + pot + " -o " + (dir / "msgen.po"),
        "msgcat --width=20 " + (dir / "msgen.po") + " -o " + (dir / "msgcat.po"),
        "sed 's/Hello/Hallo/' " + pot + " > " + (dir / "new.pot"),
        "msgmerge --quiet --previous " + (dir / "msgen.po") + " " + (dir / "new.pot") + " -o " +
            (dir / "msgmerge.po"),
        "msgattrib --set-obsolete --only-fuzzy " + (dir / "msgmerge.po") + " -o " +
            (dir / "msgattrib.po"),
    };
    for (const std::string& command : commands) {
        const auto run = runCommand(command);
        ASSERT_EQ(run.status, 0) << command << "\n" << run.errors;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
        files.push_back(item.path());
    }
    for (const auto& item : std::filesystem::directory_iterator(ZARN_PO_SEEDS)) {
        files.push_back(item.path());
    }
    // The temporary folder holds at most seven files (the template and one output for each of six
    // commands), so this fails when fewer than four seeds are found. Without it an empty seed
    // folder would pass unnoticed.
    ASSERT_GT(files.size(), 10u);
    for (const std::filesystem::path& file : files) {
        const std::string text = readFile(file.string());
        // The name goes along because the reader treats a .pot file differently from a .po file.
        const PoFileContent read = parsePo(text, file.filename().string());
        EXPECT_EQ(differenceFromGettext(read, readWithGettext(text)), "") << file;
        // The same text with CR LF line ends reads the same.
        std::string crlf;
        // Each LF gets a CR before it, with no regard to a CR already there; gettext then reads
        // the very same bytes, so the comparison holds for any outcome.
        for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        const PoFileContent readCrlf = parsePo(crlf, file.filename().string());
        EXPECT_EQ(differenceFromGettext(readCrlf, readWithGettext(crlf)), "") << file << " CR LF";
        // Only a text read without errors has to give equal entries in both forms; with errors,
        // the agreement with gettext is all that is asked.
        if (read.errors.empty()) {
            EXPECT_EQ(shown(readCrlf.entries), shown(read.entries)) << file;
        }
    }
}

TEST(PoReader, FindsEveryDuplicateAmongManyEntries) {
    // Thousands of short entries (far more than the reader expects of a text this size), the
    // same msgid under other contexts, and duplicates early, late and of the header; contexts
    // are numbers, as restext writes them, up to beyond what the reader keeps by number.
    std::string text = kHead;
    // Line on which the next entry starts, kept in step by add; the header fills 1 to 3.
    long line = 4;
    std::string expected;
    // Appends an entry to the text and, when firstLine is not 0, the error expected for it. Both
    // lines named in the message are those of a msgid, so an entry with a context counts one line
    // further than its start.
    const auto add = [&](const std::string& context, const std::string& id, long firstLine) {
        if (firstLine != 0) {
            expected += "t.po:" + std::to_string(line + (context.empty() ? 0 : 1)) +
                        ": duplicate message definition (t.po:" + std::to_string(firstLine) +
                        ": this is the location of the first definition)\n";
        }
        if (!context.empty()) text += "msgctxt \"" + context + "\"\n";
        text += "msgid \"" + id + "\"\nmsgstr \"\"\n\n";
        // msgid, msgstr and a blank line, and one more for a msgctxt.
        line += context.empty() ? 3 : 4;
    };
    // The msgid is the same throughout, so just the context tells these entries apart.
    for (int entry = 0; entry < 5000; ++entry) add(std::to_string(entry), "same", 0);
    add("0", "same", 5);  // the first entry's msgid, under its context
    add("4999", "same", 4 + 4 * 4999 + 1);
    add("", "", 1);  // the header again
    // Noted before the call that moves line on; the 1 is for the msgctxt line.
    const long otherLine = line + 1;
    add("0", "other", 0);          // another msgid under a context taken: no duplicate
    add("", "same", 0);            // the msgid without a context: no duplicate
    add("0", "other", otherLine);  // that other msgid again
    add("00", "same", 0);          // another context than "0"
    // joined puts no line break after the last message.
    expected.pop_back();
    const PoFileContent read = parsePo(text, "t.po");
    EXPECT_EQ(joined(read.errors), expected);
    // The header, the 5000 entries and the three that only resemble others; the four duplicates
    // are reported but not kept.
    EXPECT_EQ(read.entries.size(), 5004u);
}

TEST(PoReader, MissingFileIsAnOpenFailure) {
    TempDir dir;
    try {
        readPoFile(dir / "none.po");
        FAIL() << "read a missing file";
    } catch (const PoFileError& error) {
        // readPoFile reports a missing file as a PoFileError with the path and the system's
        // reason; the exact text is pinned.
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + (dir / "none.po") + "\". No such file or directory");
    }
}

}  // namespace
}  // namespace zarn
