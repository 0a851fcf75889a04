// restext as translators run it: the real executable on containers in a scratch folder, the
// results read back with the container library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "Commands.h"
#include "ResFormat.h"
#include "TestSupport.h"

namespace zarn {
namespace {

using test::filesIn;
using test::readFile;
using test::runCommand;
using test::TempDir;
using test::writeFile;

// A well-formed container: data start 10 + 4N, every item its text and one zero byte.
std::string containerOf(const std::vector<std::string>& texts) {
    const auto count = static_cast<std::int32_t>(texts.size());
    // The braces give the string both characters; from a plain literal the zero byte would be
    // taken as its end.
    std::string bytes = {'\x07', '\x00'};
    // The position of the first item, counted from the start of the file: with two texts 10 + 4 *
    // 2 = 18. It is the header's exact length, so the items follow without a gap.
    appendI32(bytes, kHeaderFieldsSize + 4 * count);
    // The first offset is always 0; each text then adds its own end, so N texts give N + 1 offsets
    // and an item's size is the difference of two neighbours.
    appendI32(bytes, 0);
    std::int32_t end = 0;
    for (const std::string& text : texts) {
        // The zero byte behind each text belongs to the item. "one" and "two" end at 4 and 8, and
        // an empty text still takes one byte.
        end += static_cast<std::int32_t>(text.size() + 1);
        appendI32(bytes, end);
    }
    // Adds the text by its stored length, so zero bytes inside it are copied like any other.
    for (const std::string& text : texts) bytes += text + '\0';
    return bytes;
}

// What the window's Save writes for these texts: the same, with one final zero byte.
std::string savedContainerOf(const std::vector<std::string>& texts) {
    // A char is appended whatever its value. The literal "\0" in double quotes would be an empty
    // string here and add nothing.
    return containerOf(texts) + '\0';
}

// Reads a container back through the library instead of undoing containerOf's arithmetic, so the
// texts are checked independently of the layout built above. The kind is passed as Text regardless
// of the file's name, which is what lets the tests read results called out.res.
std::vector<std::string> textsOf(const std::string& path) {
    const auto source = systemFileSystem().openRead(path);
    ItemTable table;
    std::string trace;
    readContainer(*source, ContainerKind::Text, table, trace);
    std::vector<std::string> texts;
    // The rows hold the raw bytes of the code page without the closing zero byte, so they compare
    // directly with what was given to containerOf.
    for (const ItemRow& row : table.rows) texts.push_back(row.text);
    return texts;
}

// Texts that test every part of the way: bytes above 0x7F (0x81 has no character in
// windows-1252), a zero byte inside a text, quotes, commas, backslashes, line breaks, tabs
// and an empty text.
const std::vector<std::string> kTexts = {
    "Hello",
    "",
    "Caf\xE9, \"quoted\"\nnext line\x81",
    std::string("with\0zero", 9),
    "Tab\there \\ backslash",
    "Last one",
};

// The string is run by a shell, which one test uses to redirect standard output by adding it to
// the arguments. Paths are not quoted and therefore must not contain spaces.
test::CommandResult restext(const std::string& arguments) {
    // The C locale makes windows-1252 the default page.
    return runCommand(std::string("env LC_ALL=C LANG=C ") + RESTEXT_PATH + " " + arguments);
}

// Puts a translation into the msgstr of the entry whose msgctxt is index, as a translator's
// script would. The translation is given as PO string content (already escaped).
void translatePo(std::string& po, int index, const std::string& escaped, bool fuzzy = false) {
    // The closing quote and the line break are part of the search, so looking for 1 cannot stop at
    // 10 or 12.
    const std::string context = "msgctxt \"" + std::to_string(index) + "\"\n";
    const std::size_t at = po.find(context);
    ASSERT_NE(at, std::string::npos) << index;
    // The search starts at the entry's context, which skips the header and earlier entries. The
    // entry must still be untranslated: if its msgstr were filled already, the next empty one
    // would be found, and that belongs to another item.
    const std::size_t msgstr = po.find("msgstr \"\"\n", at);
    ASSERT_NE(msgstr, std::string::npos) << index;
    // Ten is the length of the text being replaced: msgstr, a space, two quotes and a line break.
    po.replace(msgstr, 10, "msgstr \"" + escaped + "\"\n");
    // The flag goes above the msgctxt and is inserted last, because it moves everything behind it
    // and would make the position found for msgstr wrong.
    if (fuzzy) po.insert(at, "#, fuzzy\n");
}

// The fixture starts every test with one well-formed container whose name contains "text", since
// the name is what makes restext treat it as a text container. dir is declared first because the
// container's path is computed from it.
class RestextFiles : public testing::Test {
protected:
    void SetUp() override { writeFile(container, containerOf(kTexts)); }

    TempDir dir;
    const std::string container = dir / "gametext.res";
};

TEST_F(RestextFiles, PoRoundTripReplacesTranslatedTextsOnly) {
    const std::string po = dir / "gametext.po";
    auto run = restext("export " + container + " -o " + po);
    ASSERT_EQ(run.status, 0) << run.errors;

    std::string translated = readFile(po);
    translatePo(translated, 0, "Hallo");
    // The literal is cut in two behind \xA4 because a hex escape takes in all hex digits that
    // follow, and the c of the next word is one. The doubled backslashes are there for the PO
    // file, which needs its own escapes for quotes and line breaks.
    translatePo(translated, 2,
                "Caf\xC3\xA9 \\\"zitiert\\\"\\nn\xC3\xA4"
                "chste Zeile");
    translatePo(translated, 3, "mit\xE2\x90\x80Null");  // the zero byte symbol
    translatePo(translated, 5, "Nur geraten", true);    // fuzzy: keeps the original
    writeFile(dir / "de.po", translated);

    run = restext("import " + container + " " + (dir / "de.po") + " -o " + (dir / "out.res"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // Items 0, 2 and 3 count. Items 1 and 4 were left untranslated, and item 5 is marked fuzzy,
    // which means a guess that nobody has confirmed.
    EXPECT_NE(run.output.find("3 texts replaced"), std::string::npos) << run.output;

    std::vector<std::string> expected = kTexts;
    expected[0] = "Hallo";
    // The translation was given in UTF-8, two bytes for each accented letter. The container stores
    // one byte of windows-1252 for each: E9 and E4.
    expected[2] =
        "Caf\xE9 \"zitiert\"\nn\xE4"
        "chste Zeile";
    // The symbol U+2400 in the translation has become a real zero byte. The length 8 is given
    // because the text would otherwise end after its third letter.
    expected[3] = std::string("mit\0Null", 8);
    EXPECT_EQ(textsOf(dir / "out.res"), expected);
    // Goes beyond comparing the texts: offsets, data start and the one extra zero byte at the end
    // have to match as well.
    EXPECT_EQ(readFile(dir / "out.res"), savedContainerOf(expected)) << "the Save's written form";
    EXPECT_EQ(readFile(container), containerOf(kTexts)) << "the source is never written";
}

TEST_F(RestextFiles, UntranslatedImportGivesTheSavedContainer) {
    // An empty translation means that the original stays, in each of the three formats. The
    // template counts as a translation file here too.
    for (const char* extension : {".po", ".pot", ".csv"}) {
        const std::string translation = dir / (std::string("t") + extension);
        ASSERT_EQ(restext("export " + container + " -o " + translation).status, 0);
        const auto run =
            restext("import " + container + " " + translation + " -o " + (dir / "same.res"));
        ASSERT_EQ(run.status, 0) << extension << run.errors;
        // The result is one byte longer than the source, since the source was built without the
        // final zero byte that saving adds.
        EXPECT_EQ(readFile(dir / "same.res"), savedContainerOf(kTexts)) << extension;
    }
}

TEST_F(RestextFiles, CsvRoundTripWithCommasQuotesAndLineBreaks) {
    const std::string csv = dir / "gametext.csv";
    ASSERT_EQ(restext("export " + container + " -o " + csv).status, 0);

    // A spreadsheet's edit: fill the last column of two records.
    std::string edited = readFile(csv);
    // Fills in the still empty last column of one record. The assertions return from the lambda
    // alone, which is allowed because it returns nothing.
    auto translateRecord = [&edited](int index, const std::string& field) {
        // The line break in front and the comma behind tie the number to the first column. Record
        // 0 has a line break before it too, because the heading comes first.
        const std::size_t start = edited.find("\r\n" + std::to_string(index) + ",");
        ASSERT_NE(start, std::string::npos);
        // An empty last column shows as a comma directly before the record's end. Starting two
        // characters later skips the line break that was just matched. Line breaks inside quoted
        // fields do not disturb this, since none in these texts has a comma before it.
        const std::size_t end = edited.find(",\r\n", start + 2);
        ASSERT_NE(end, std::string::npos);
        edited.insert(end + 1, field);
    };
    // Quotes inside the field are doubled, as CSV asks. The field holds both kinds of line break,
    // and both have to arrive unchanged.
    translateRecord(0, "\"Hallo, \"\"Welt\"\"\nzweite Zeile\r\ndritte\"");
    // The backslash stands directly before the closing quote. It has no special meaning in CSV, so
    // it must not be read as escaping that quote.
    translateRecord(4, "\"Tab\there, \\\"");
    writeFile(dir / "de.csv", edited);

    const auto run =
        restext("import " + container + " " + (dir / "de.csv") + " -o " + (dir / "out.res"));
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> expected = kTexts;
    expected[0] = "Hallo, \"Welt\"\nzweite Zeile\r\ndritte";
    expected[4] = "Tab\there, \\";
    EXPECT_EQ(textsOf(dir / "out.res"), expected);
    EXPECT_EQ(readFile(dir / "out.res"), savedContainerOf(expected));
}

TEST_F(RestextFiles, ExportedPoPassesMsgfmtAndMergedPoImports) {
    ASSERT_EQ(restext("export " + container + " -o " + (dir / "t.pot")).status, 0);
    ASSERT_EQ(restext("export " + container + " -o " + (dir / "t.po")).status, 0);
    for (const char* name : {"t.po", "t.pot"}) {
        // msgfmt is gettext's own compiler, so this holds the exported file to the real syntax
        // instead of to what restext's reader accepts. The compiled result is thrown away.
        const auto check = runCommand("msgfmt --check -o /dev/null " + (dir / name));
        EXPECT_EQ(check.status, 0) << name << check.errors;
    }

    std::string translated = readFile(dir / "t.po");
    // Item 1 is the empty text. In PO an empty msgid normally marks the header, and the msgctxt is
    // what keeps this entry apart from it.
    translatePo(translated, 1, "neu");
    // The file receives the PO escapes for a tab and for one backslash; the expected text below
    // has the two real characters.
    translatePo(translated, 4, "Tabulator\\tund \\\\");
    writeFile(dir / "de.po", translated);
    // The translation platform's way back: merged with the template, rewrapped, concatenated.
    ASSERT_EQ(runCommand("msgmerge --quiet " + (dir / "de.po") + " " + (dir / "t.pot") + " -o " +
                         (dir / "merged.po"))
                  .status,
              0);
    // With a width of 20 msgcat has to split strings over several quoted pieces, so the import
    // must join them without adding or losing anything.
    ASSERT_EQ(
        runCommand("msgcat --width=20 " + (dir / "merged.po") + " -o " + (dir / "cat.po")).status,
        0);

    std::vector<std::string> expected = kTexts;
    expected[1] = "neu";
    expected[4] = "Tabulator\tund \\";
    // Both stages are imported, so a problem shows whether merging or rewrapping brought it in.
    for (const char* name : {"merged.po", "cat.po"}) {
        const std::string out = dir / (std::string(name) + ".res");
        const auto run = restext("import " + container + " " + (dir / name) + " -o " + out);
        ASSERT_EQ(run.status, 0) << name << run.errors;
        EXPECT_EQ(readFile(out), savedContainerOf(expected)) << name;
    }
}

TEST_F(RestextFiles, RefusedImportsWriteNothing) {
    const std::string head =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const struct {
        const char* what;
        // The extension decides which reader gets the content, so it is part of each case.
        const char* file;
        std::string content;
        std::string output;  // relative to the scratch folder
        // Every one of these has to appear. They are fragments, which leaves the wording around
        // them open.
        std::vector<std::string> messages;
    } cases[] = {
        {"character outside the code page",
         "de.po",
         head + "msgctxt \"0\"\nmsgid \"Hello\"\nmsgstr \"ok\"\n\nmsgctxt \"2\"\nmsgid \"x\"\n"
                "msgstr \"\xD0\x96uk\"\n",
         "out.res",
         {"de.po:8: entry \"2\": \"\xD0\x96\" (U+0416), character 1 of the translation, cannot "
          "be written in windows-1252",
          "gametext.res: nothing written"}},
        {"unknown index",
         "de.po",
         head + "msgctxt \"6\"\nmsgid \"x\"\nmsgstr \"y\"\n",
         "out.res",
         {"de.po:4: entry \"6\": the container has no item 6 (its items are 0 to 5)"}},
        {"index that is no number",
         "de.csv",
         "index,translation\r\n0,a\r\nfive,b\r\n",
         "out.res",
         {"de.csv:3: entry \"five\": the index must be a number"}},
        {"entries under a domain directive",
         "de.po",
         head + "domain \"menus\"\nmsgctxt \"0\"\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n",
         "out.res",
         {"de.po:4: domain \"menus\": the entries after a domain directive belong to another "
          "catalog, which restext does not read; remove the directive"}},
        {"malformed PO",
         "de.po",
         head + "msgctxt \"0\"\nmsgid \"Hello\nmsgstr \"y\"\n",
         "out.res",
         {"de.po:6: "}},
        {"index of more digits than any item number",
         "de.csv",
         "index,translation\r\n12345678901,a\r\n",
         "out.res",
         {"de.csv:2: entry \"12345678901\": the container has no item 12345678901 (its items "
          "are 0 to 5)"}},
        {"index column named twice",
         "de.csv",
         "index,source,Index,translation\r\n0,a,1,b\r\n",
         "out.res",
         {"de.csv:1: the column \"index\" is named twice (columns 1 and 3): which one to read is "
          "not clear; rename or remove one"}},
        {"translation column named twice",
         "de.csv",
         "translation;index;translation\r\n0;a;1\r\n",
         "out.res",
         {"de.csv:1: the column \"translation\" is named twice (columns 1 and 3)"}},
        {"item given twice",
         "de.csv",
         "index,translation\r\n0,a\r\n1,b\r\n0,c\r\n",
         "out.res",
         {"de.csv:4: entry \"0\": item 0 is already given on line 2"}},
        {"malformed CSV",
         "de.csv",
         "index,translation\r\n0,\"never closed\r\n",
         "out.res",
         {"de.csv:2: a quoted field is not closed"}},
        {"output is the source",
         "de.po",
         head + "msgctxt \"0\"\nmsgid \"x\"\nmsgstr \"y\"\n",
         "gametext.res",
         {"Cannot create file \"", "It is the input file \""}},
        {"output is the source by another path",
         "de.po",
         head + "msgctxt \"0\"\nmsgid \"x\"\nmsgstr \"y\"\n",
         "./sub/../gametext.res",
         {"It is the input file \""}},
        {"output is a folder: the rename fails after the write",
         "de.po",
         head + "msgctxt \"0\"\nmsgid \"x\"\nmsgstr \"y\"\n",
         "sub",
         {"Cannot create file \"", "sub\". Is a directory"}},
        {"output is the translation",
         "de.po",
         head + "msgctxt \"0\"\nmsgid \"x\"\nmsgstr \"y\"\n",
         "de.po",
         {"It is the input file \""}},
    };
    // Needed by two cases: a path through sub and back resolves only if the folder exists, and
    // another case names the folder itself as the output.
    std::filesystem::create_directory(dir.path() / "sub");
    for (const auto& c : cases) {
        const std::string translation = dir / c.file;
        writeFile(translation, c.content);
        // Taken once the translation is in place, so that pack-up files and partial outputs are
        // all that could differ afterwards.
        const std::set<std::string> before = filesIn(dir.path());
        const auto run =
            restext("import " + container + " " + translation + " -o " + (dir / c.output));
        EXPECT_EQ(run.status, 1) << c.what;
        // Run for every case after the status check, because status 1 alone would also follow from
        // an unrelated failure.
        for (const std::string& message : c.messages) {
            EXPECT_NE(run.errors.find(message), std::string::npos)
                << c.what << "\nexpected: " << message << "\ngot: " << run.errors;
        }
        EXPECT_EQ(filesIn(dir.path()), before) << c.what << ": no output and no temporary file";
        EXPECT_EQ(readFile(container), containerOf(kTexts)) << c.what;
        // Matters most where the output is the translation file: its name would be in the list
        // either way, and only its content tells whether it was replaced.
        EXPECT_EQ(readFile(translation), c.content) << c.what;
        // The next case may use the other extension, and a file left from this one would then
        // still be lying in the folder.
        std::filesystem::remove(translation);
    }
}

TEST_F(RestextFiles, HardLinkToTheSourceIsRefused) {
    // Both names lead to the same file, though nothing in the paths says so. Comparing path
    // strings, even resolved ones, could not detect it.
    std::filesystem::create_hard_link(container, dir / "link.res");
    writeFile(dir / "de.po", "msgctxt \"0\"\nmsgid \"x\"\nmsgstr \"y\"\n");
    const auto run =
        restext("import " + container + " " + (dir / "de.po") + " -o " + (dir / "link.res"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("It is the input file"), std::string::npos) << run.errors;
    // Reading through the link is reading the source, so this one comparison covers both names.
    EXPECT_EQ(readFile(dir / "link.res"), containerOf(kTexts));
}

TEST_F(RestextFiles, UsageErrors) {
    // The cases cover missing operands, options that belong to another command, output extensions
    // and formats that do not exist, one output for two containers, and an option without its
    // value. UTF-8 is a real encoding, yet it is refused as a code page just like an invented
    // name.
    const char* cases[] = {
        "",
        "frobnicate x.res",
        "list",
        "list --palette p.bin x.res",
        "export x.res",
        "export x.res -o out.txt",
        "export a.res b.res -o out.po",
        "export x.res -d . --format xml",
        "import x.res",
        "import x.res de.po",
        "import x.res de.doc -o out.res",
        "import x.res -d out",
        "extract x.res",
        "list --codepage no-such-page x.res",
        "list --codepage UTF-8 x.res",
        "list --bogus x.res",
        "export x.res -o",
    };
    for (const char* arguments : cases) {
        const auto run = restext(arguments);
        // None of the named files exists here. Status 2 instead of 1 therefore shows that the
        // command line is judged before a file is touched.
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.errors;
        EXPECT_NE(run.errors.find("restext --help"), std::string::npos) << arguments;
    }
    const auto help = restext("--help");
    // Asking for help is no error, and the text goes to standard output, whereas the hint after a
    // wrong command goes to the error stream.
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("restext import FILE.res TRANSLATION.po|.csv -o OUT.res"),
              std::string::npos);
}

TEST_F(RestextFiles, ListShowsTheRowsDecoded) {
    writeFile(dir / "ru_text.res",
              containerOf({"\xCF\xF0\xE8\xE2\xE5\xF2", "a\tb\nc\\", "\x1B[2J\x7F\x98"}));
    // The page is given as a bare number. The double-byte test below uses the form with "windows-"
    // in front for the same purpose.
    const auto run = restext("list --codepage 1251 " + (dir / "ru_text.res"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // Three items put the data start at 10 + 4 * 3 = 22, and each has six bytes and a zero byte,
    // so the positions are 22, 29 and 36. The offset column shows the data start for item 0 and
    // relative starts for the others. Control characters and 0x98, which windows-1251 leaves
    // unassigned, appear as escapes, so no text can act on the terminal or break the table.
    EXPECT_EQ(run.output,
              "Index\tOffset\tPosition\tSize\tText\n"
              "0\t22\t22\t7\t\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n"
              "1\t7\t29\t7\ta\\tb\\nc\\\\\n"
              "2\t14\t36\t7\t\\x1B[2J\\x7F\\x98\n");
}

TEST_F(RestextFiles, DoubleBytePageRoundTrip) {
    // Shift-JIS: two kanji, then a text ending in a lone lead byte.
    const std::vector<std::string> texts = {"\x93\xFA\x96\x7B", "a\x93"};
    writeFile(dir / "jp_text.res", containerOf(texts));
    // Exported with the page as a bare number and imported further down as windows-932; both have
    // to select the same page.
    ASSERT_EQ(
        restext("export --codepage 932 " + (dir / "jp_text.res") + " -o " + (dir / "jp.po")).status,
        0);
    std::string po = readFile(dir / "jp.po");
    // Two characters of two bytes each have become two of three bytes in UTF-8. Had the bytes been
    // read one at a time, four wrong characters would stand here.
    EXPECT_NE(po.find("msgid \"\xE6\x97\xA5\xE6\x9C\xAC\"\n"), std::string::npos) << po;
    EXPECT_NE(po.find("code page windows-932"), std::string::npos);
    translatePo(po, 0, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // three kanji
    writeFile(dir / "jp.po", po);

    const auto run = restext("import --codepage windows-932 " + (dir / "jp_text.res") + " " +
                             (dir / "jp.po") + " -o " + (dir / "out.res"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // The third character adds two bytes to item 0. Item 1 ends in half a character and was not
    // translated, so its bytes must come through as they were.
    EXPECT_EQ(textsOf(dir / "out.res"),
              (std::vector<std::string>{"\x93\xFA\x96\x7B\x8C\xEA", "a\x93"}));
}

TEST_F(RestextFiles, BatchGoesOnAfterAFailedFile) {
    // Two items give a header of 18 bytes and 8 bytes of data, 26 in all. Cut to 23, the file ends
    // one byte into the second item, which should run from 22 to 26.
    std::string cut = containerOf({"one", "two"});
    cut.resize(cut.size() - 3);  // the last item runs past the end of the file
    writeFile(dir / "cuttext.res", cut);
    writeFile(dir / "secondtext.res", containerOf({"second"}));
    std::filesystem::create_directory(dir.path() / "po");

    // The cut container stands in the middle, so the file after it proves that the batch went on.
    auto run = restext("export -d " + (dir / "po") + " " + container + " " + (dir / "cuttext.res") +
                       " " + (dir / "secondtext.res"));
    // One failure is enough for status 1, even though the other two files were written.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cuttext.res: Stream read error"), std::string::npos) << run.errors;
    // The exact set also rules out an empty or partial cuttext.po.
    EXPECT_EQ(filesIn(dir.path() / "po"), (std::set<std::string>{"gametext.po", "secondtext.po"}));

    // Import in batch: each container's translation from -t, the result into -d.
    std::filesystem::create_directory(dir.path() / "out");
    std::string translated = readFile(dir / "po/secondtext.po");
    translatePo(translated, 0, "zweite");
    writeFile(dir / "po/secondtext.po", translated);
    // The translations are found by the containers' base names, so gametext.res looks for
    // gametext.po in the folder given with -t. The failing container comes last this time.
    run = restext("import -t " + (dir / "po") + " -d " + (dir / "out") + " " + container + " " +
                  (dir / "secondtext.res") + " " + (dir / "cuttext.res"));
    EXPECT_EQ(run.status, 1);
    // Its export failed above, so there is no PO file for it, and that is what the message has to
    // say.
    EXPECT_NE(run.errors.find("cuttext.res: no translation"), std::string::npos) << run.errors;
    // gametext.po was never filled in, and still an output is written: the unchanged texts in the
    // saved form.
    EXPECT_EQ(readFile(dir / "out/gametext.res"), savedContainerOf(kTexts));
    EXPECT_EQ(readFile(dir / "out/secondtext.res"), savedContainerOf({"zweite"}));
}

TEST_F(RestextFiles, ExtractWritesTheNumberedFiles) {
    std::filesystem::create_directory(dir.path() / "dat");
    auto run = restext("extract " + container + " -d " + (dir / "dat"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // The file holds the whole item with its closing zero byte, so the literals carry explicit
    // lengths: 5 + 1 here, and 4 + 1 + 4 + 1 = 10 for the next.
    EXPECT_EQ(readFile(dir / "dat/0000.txt"), std::string("Hello\0", 6));
    EXPECT_EQ(readFile(dir / "dat/0003.txt"), std::string("with\0zero\0", 10));
    // An empty text is an item of one zero byte and does get a file. In an image container an item
    // of that size gets none, as the check for 0001.pcx shows.
    EXPECT_EQ(readFile(dir / "dat/0001.txt"), std::string(1, '\0'));

    const std::string image(1000, '\x5A');
    writeFile(dir / "gamepic.res", containerOf({image, ""}));
    // A char added to a string gives 1 + 768 = 769 bytes with the marker in front, which is the
    // size and start that restext demands of a palette.
    const std::string palette = '\x0C' + std::string(768, '\x01');
    writeFile(dir / "palette.bin", palette);
    run = restext("extract " + (dir / "gamepic.res") + " -d " + (dir / "dat") + " --palette " +
                  (dir / "palette.bin"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // The bytes are no picture, yet they are written in full, including the zero byte that
    // containerOf added, and the palette follows them directly.
    EXPECT_EQ(readFile(dir / "dat/0000.pcx"), image + '\0' + palette);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "dat/0001.pcx")) << "a one-byte item";

    // The folder is not created on demand; the failure shows when the first file is to be written.
    run = restext("extract " + container + " -d " + (dir / "missing"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("Cannot create file"), std::string::npos) << run.errors;
}

TEST_F(RestextFiles, ExtractFindsThePaletteBesideItAndChecksItFirst) {
    std::filesystem::create_directory(dir.path() / "dat");
    const std::string image(100, '\x33');
    writeFile(dir / "gamepic.res", containerOf({image}));

    // restext lives in the program folder, with the palette the build stages there.
    auto run = restext("extract " + (dir / "gamepic.res") + " -d " + (dir / "dat"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // No palette was named, and still 100 + 1 + 769 = 870 bytes arrive, so one was found and
    // appended.
    EXPECT_EQ(readFile(dir / "dat/0000.pcx").size(), image.size() + 1 + 769);

    // A palette that cannot be read: the message names it and not one file is written.
    std::filesystem::remove(dir.path() / "dat/0000.pcx");
    run = restext("extract " + (dir / "gamepic.res") + " -d " + (dir / "dat") + " --palette " +
                  (dir / "none.bin"));
    EXPECT_EQ(run.status, 1);
    // The path in the message is the palette's and not the container's, so the user sees which of
    // the two inputs could not be opened.
    EXPECT_NE(run.errors.find("Cannot open file \"" + (dir / "none.bin") + "\""), std::string::npos)
        << run.errors;
    EXPECT_TRUE(filesIn(dir.path() / "dat").empty());

    // A text container needs no palette.
    run = restext("extract " + container + " -d " + (dir / "dat") + " --palette " +
                  (dir / "none.bin"));
    EXPECT_EQ(run.status, 0) << run.errors;
}

TEST_F(RestextFiles, ImageContainersHaveNoTextsToTranslate) {
    // The bytes are laid out like those of a text container. The name without "text" is what makes
    // this an image container.
    writeFile(dir / "gamepic.res", containerOf({"img"}));
    const auto run = restext("export " + (dir / "gamepic.res") + " -o " + (dir / "p.po"));
    // Status 1 and not 2: the command is well formed, and it is the file that does not suit it.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("not a text container"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "p.po"));
}

TEST_F(RestextFiles, FailedWritesToStandardOutputAreFailures) {
    // A long-running listing and the plain help text take different ways to standard output, and
    // neither may claim success when its output is lost.
    for (const std::string& arguments : {"list " + container, std::string("--help")}) {
        // /dev/full can be opened but refuses what is written to it as a full disk would. Short
        // output may sit in a buffer until it is flushed, so the failure can come as late as the
        // end of the program. The error stream is not redirected and still carries the message.
        const auto run = restext(arguments + " >/dev/full");
        EXPECT_EQ(run.status, 1) << arguments;
        EXPECT_NE(run.errors.find("cannot write to standard output: No space left on device"),
                  std::string::npos)
            << arguments << "\n"
            << run.errors;
    }
}

TEST_F(RestextFiles, SharedOutputNamesAreRefusedBeforeAnythingIsWritten) {
    for (const char* sub : {"a", "b", "out", "po"})
        std::filesystem::create_directory(dir.path() / sub);
    writeFile(dir / "a/gametext.res", containerOf({"a"}));
    writeFile(dir / "b/gametext.res", containerOf({"b"}));
    // Gives the import a translation to find, so that a missing one cannot be the reason for the
    // refusal.
    writeFile(dir / "po/gametext.po", "");
    // Outputs in a folder are named after the container without its folder, so these two would
    // both become gametext.
    const std::string both = (dir / "a/gametext.res") + " " + (dir / "b/gametext.res");
    for (const std::string& arguments :
         {"export -d " + (dir / "out") + " " + both,
          "export -d " + (dir / "out") + " --format csv " + both,
          "import -t " + (dir / "po") + " -d " + (dir / "out") + " " + both,
          "extract -d " + (dir / "out") + " " + both,
          "export -d " + (dir / "out") + " " + (dir / "a/gametext.res") + " " +
              (dir / "a/../a/gametext.res")}) {
        const auto run = restext(arguments);
        // The clash follows from the arguments alone, hence the status for a wrong command line.
        EXPECT_EQ(run.status, 2) << arguments;
        // The expected text stops before the extension, because it differs with the command and
        // the format. The last command names one container in two spellings, which is refused in
        // the same way.
        EXPECT_NE(run.errors.find("would both be written to " + (dir / "out") + "/gametext"),
                  std::string::npos)
            << arguments << "\n"
            << run.errors;
        EXPECT_TRUE(filesIn(dir.path() / "out").empty()) << arguments;
    }
}

// With several containers, one's output may not be another container of the same run (here
// through a symbolic link): it would be replaced before it is read, and the second container
// read from the first one's output.
TEST_F(RestextFiles, AnOutputThatIsAnotherContainerIsRefusedBeforeAnythingIsWritten) {
    for (const char* sub : {"a", "b", "out", "po"})
        std::filesystem::create_directory(dir.path() / sub);
    writeFile(dir / "a/gametext.res", containerOf({"a"}));
    writeFile(dir / "out/gametext.res", containerOf({"kept"}));
    // Importing a/gametext.res would write out/gametext.res, and b/othertext.res leads to that
    // very file. The names of the two containers differ, so the check for shared output names does
    // not catch this.
    std::filesystem::create_symlink(dir / "out/gametext.res", dir / "b/othertext.res");
    writeFile(dir / "po/gametext.po", "");
    // Both containers have a translation, which leaves the overlap as the one thing that can be
    // objected to.
    writeFile(dir / "po/othertext.po", "");
    const auto run = restext("import -t " + (dir / "po") + " -d " + (dir / "out") + " " +
                             (dir / "a/gametext.res") + " " + (dir / "b/othertext.res"));
    EXPECT_EQ(run.status, 2);
    // All three paths are needed to understand the refusal: the output, the container it is made
    // from and the container it would replace.
    EXPECT_NE(run.errors.find((dir / "out") + "/gametext.res, written from " +
                              (dir / "a/gametext.res") + ", is the container " +
                              (dir / "b/othertext.res")),
              std::string::npos)
        << run.errors;
    // The content tells whether the file was replaced, since its name would be there in either
    // case.
    EXPECT_EQ(readFile(dir / "out/gametext.res"), containerOf({"kept"}));
    EXPECT_EQ(filesIn(dir.path() / "out"), std::set<std::string>{"gametext.res"});
}

// As the window's Save does: an output that the user may not write stays (run as an ordinary
// user, since root may write any file).
TEST_F(RestextFiles, ReadOnlyOutputsAreRefused) {
    // Root is not bound by permission bits, so under root the command is run as user and group
    // 65534. An ordinary user needs no such prefix and gets an empty one.
    const std::string asUser =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // With the folder open to everyone, the other user could create files there and rename them
    // over the output. The permissions of the output file itself are then the only thing in the
    // way, and those are what the test is about.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
    std::filesystem::permissions(container, std::filesystem::perms::all);
    writeFile(dir / "de.csv", "index,translation\n0,Hallo\n");
    // The file was created by the user running the tests and may not be readable for the one
    // restext runs as.
    std::filesystem::permissions(dir / "de.csv", std::filesystem::perms::all);
    for (const std::string& arguments :
         {"import " + container + " " + (dir / "de.csv") + " -o " + (dir / "locked.res"),
          "export " + container + " -o " + (dir / "locked.po")}) {
        // Takes the output's path from the end of the command, so it need not be listed twice.
        // This relies on -o coming last and on paths without spaces.
        const std::string output = arguments.substr(arguments.rfind(' ') + 1);
        // Has to be written before its permissions are taken away.
        writeFile(output, "read-only");
        std::filesystem::permissions(output, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        // Does not go through the restext helper because the change of user has to stand between
        // env and the program.
        const auto run = runCommand("env LC_ALL=C " + asUser + RESTEXT_PATH + " " + arguments);
        EXPECT_EQ(run.status, 1) << arguments << run.errors;
        EXPECT_NE(run.errors.find("Cannot create file \"" + output + "\". Permission denied"),
                  std::string::npos)
            << run.errors;
        // A rename over the file would succeed in this folder, so unchanged content shows that the
        // file's own permissions were respected.
        EXPECT_EQ(readFile(output), "read-only");
    }
}

TEST_F(RestextFiles, TheFileSizeLimitLeavesNoTemporaryFile) {
    // 200 texts of 100 characters and a zero byte are 20,200 bytes, so any output is many times
    // the limit and the write is sure to be cut off.
    writeFile(container, containerOf(std::vector<std::string>(200, std::string(100, 'x'))));
    const std::set<std::string> before = filesIn(dir.path());
    // 1 KiB at most: the signal comes while the output is written.
    for (const std::string& arguments :
         {"export " + container + " -o " + (dir / "out.po"),
          "import " + container + " " + (dir / "in.csv") + " -o " + (dir / "out.res")}) {
        // A heading without records translates nothing, but the import still has to write the
        // whole container. The file is written here, where the limit does not apply.
        writeFile(dir / "in.csv", "index,translation\n");
        // The limit is set in the shell and inherited by the program. With exec the program takes
        // the shell's place, so the status returned is its own.
        const auto run =
            runCommand("ulimit -f 1; exec " + std::string(RESTEXT_PATH) + " " + arguments);
        // Only failure is asked for, since a run ended by a signal may report a different number
        // than one that exits by itself.
        EXPECT_NE(run.status, 0) << arguments;
        // The first snapshot was taken before in.csv existed, so the name is added by hand;
        // anything beyond it would be a leftover of the interrupted write.
        std::set<std::string> expected = before;
        expected.insert("in.csv");
        EXPECT_EQ(filesIn(dir.path()), expected) << arguments;
    }
}

// Every byte 1 to 255 and the zero byte, through PO (checked by gettext) and CSV and back.
TEST_F(RestextFiles, EveryByteSurvivesPoAndCsv) {
    std::string everyByte;
    // Counting down puts the zero byte last, directly before the item's own closing zero byte,
    // where it would be lost if trailing zeros were stripped. An int is needed because an unsigned
    // char never gets below 0.
    for (int value = 255; value >= 0; --value) everyByte += static_cast<char>(value);
    // Gettext's compiled catalogs put the byte 0x04 between context and text, so texts made of it
    // or containing it are a hard case for msgfmt.
    writeFile(container, containerOf({everyByte, "\x04", "a\x04\x04z"}));
    // Two pages with one byte per character, which leave different bytes unassigned, and one with
    // double-byte characters, where neighbouring bytes may or may not form a pair.
    for (const char* page : {"windows-1252", "windows-1251", "windows-932"}) {
        for (const char* name : {"all.po", "all.csv"}) {
            // Adds page and file name to any failure inside the loops, which would otherwise look
            // the same for all six combinations.
            SCOPED_TRACE(std::string(page) + " " + name);
            const std::string codePage = std::string(" --codepage ") + page;
            ASSERT_EQ(restext("export" + codePage + " " + container + " -o " + (dir / name)).status,
                      0);
            if (std::string(name).ends_with(".po")) {
                const auto check = runCommand("msgfmt --check -o /dev/null " + (dir / name));
                EXPECT_EQ(check.status, 0) << check.errors;
            }
            // Each source text given as its own translation: the container must come back.
            std::string file = readFile(dir / name);
            if (std::string(name).ends_with(".po")) {
                // Copies each msgid into the empty msgstr below it. Everything from behind the
                // keyword (7 characters with the line break) up to the msgstr is taken, so strings
                // over several lines come along whole. An entry with an empty msgid, such as a
                // header, simply gets its own two quotes back.
                for (std::size_t at = 0; (at = file.find("\nmsgid ", at)) != std::string::npos;) {
                    const std::size_t end = file.find("\nmsgstr \"\"\n", at);
                    const std::string msgid = file.substr(at + 7, end - at - 7);
                    file.replace(end, 11, "\nmsgstr " + msgid + "\n");
                    // Continues behind the msgid just handled, so the same entry is not found
                    // again.
                    at = end;
                }
            } else {
                const auto records = file;  // fill the translation column from the source column
                // The new file has two columns and plain line feeds, whereas the export has more
                // columns and ends its records with a carriage return too; the import has to
                // accept both.
                file = "index,translation\n";
                for (std::size_t i = 0; i < 3; ++i) {
                    const std::size_t start = records.find("\r\n" + std::to_string(i) + ",");
                    std::size_t source = start + 2;
                    // Four commas lead to the fifth column, the source text. The columns before it
                    // contain no commas of their own, so plain searching is enough up to that
                    // point.
                    for (int comma = 0; comma < 4; ++comma) source = records.find(',', source) + 1;
                    // The source column may contain commas and line breaks, so its end is
                    // recognised by the empty translation column together with the next record's
                    // number. The last record has no successor; there the closing comma and line
                    // break, 3 characters, are taken off the end of the file.
                    const std::size_t end =
                        records.find(",\r\n" + std::to_string(i + 1) + ",", source);
                    // The field is copied with its quotes and doubled quotes, so it is valid CSV
                    // in its new place without being decoded.
                    file += std::to_string(i) + "," +
                            records.substr(
                                source,
                                (end == std::string::npos ? records.size() - 3 : end) - source) +
                            "\n";
                }
            }
            writeFile(dir / name, file);
            const auto run = restext("import" + codePage + " " + container + " " + (dir / name) +
                                     " -o " + (dir / "back.res"));
            ASSERT_EQ(run.status, 0) << run.errors;
            // The translations equal the originals and count all the same: what matters is that
            // one was given. It also proves that the texts really went through the file and were
            // not just kept.
            EXPECT_NE(run.output.find("3 texts replaced"), std::string::npos) << run.output;
            EXPECT_EQ(readFile(dir / "back.res"),
                      savedContainerOf({everyByte, "\x04", "a\x04\x04z"}));
        }
    }
}

// Nothing of a translation is dropped without a word.
TEST_F(RestextFiles, ByteOrderMarksAndZeroBytesAreReportedNeverDropped) {
    const std::string head =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    // In the first case the mark at the start of the file is accepted as a mark; the second one,
    // at the start of a field, is a character of the translation and has to be reported. For PO
    // even the one at the start of the file is refused.
    const struct {
        const char* what;
        const char* file;
        std::string content;
        std::string message;
    } cases[] = {
        {"U+FEFF starting a CSV field", "de.csv",
         "\xEF\xBB\xBFindex,translation\n0,\xEF\xBB\xBFHallo\n",
         "de.csv:2: entry \"0\": \"\xEF\xBB\xBF\" (U+FEFF), character 1 of the translation, cannot "
         "be written in windows-1252"},
        {"U+FEFF starting a msgstr", "de.po",
         head + "msgctxt \"0\"\nmsgid \"Hello\"\nmsgstr \"\xEF\xBB\xBFHallo\"\n",
         "de.po:4: entry \"0\": \"\xEF\xBB\xBF\" (U+FEFF), character 1 of the translation"},
        {"an escaped zero byte in a msgstr", "de.po",
         head + "msgctxt \"0\"\nmsgid \"Hello\"\nmsgstr \"\"\n\"b\\0c\"\n",
         "de.po:7: a zero byte (\\0) in a translation"},
        {"a zero byte in hex", "de.po",
         head + "msgctxt \"0\"\nmsgid \"Hello\"\nmsgstr \"b\\x00\"\n",
         "de.po:6: a zero byte (\\0) in a translation"},
        {"a zero byte in a later part of a msgstr line", "de.po",
         head + "msgctxt \"0\"\nmsgid \"Hello\"\nmsgstr \"abc\" \"\\0def\"\n",
         "de.po:6: a zero byte (\\0) in a translation"},
        {"a PO file starting with a byte order mark", "de.po", "\xEF\xBB\xBF" + head,
         "de.po:1: the file starts with a byte order mark (U+FEFF)"},
    };
    for (const auto& c : cases) {
        writeFile(dir / c.file, c.content);
        const auto run =
            restext("import " + container + " " + (dir / c.file) + " -o " + (dir / "out.res"));
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << "\n" << run.errors;
        // No case creates this file, so it must still be absent after each run.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.res")) << c.what;
    }
    // Escapes that only look like a zero byte stay what they are.
    writeFile(dir / "de.po",
              head + "msgctxt \"0\"\nmsgid \"Hello\"\nmsgstr \"\\\\0 \\010 \\x20\"\n");
    const auto run =
        restext("import " + container + " " + (dir / "de.po") + " -o " + (dir / "out.res"));
    ASSERT_EQ(run.status, 0) << run.errors;
    // The first escape is a backslash followed by the digit 0, the second is octal for 0x08 and
    // the third is a space in hex. With the literal space before it, that makes two spaces at the
    // end.
    EXPECT_EQ(textsOf(dir / "out.res")[0], "\\0 \x08  ");
}

TEST_F(RestextFiles, SemicolonAndTabSeparatedCsvAreRead) {
    // The separator is not stated anywhere and has to be worked out from the first record. Each
    // variant also puts it inside the quoted field, where it must be kept as text, and starts the
    // file with a byte order mark, which must not become part of the first column's name.
    for (const std::string separator : {";", "\t", ","}) {
        writeFile(dir / "de.csv", "\xEF\xBB\xBFindex" + separator + "source" + separator +
                                      "translation\r\n0" + separator + "Hello" + separator +
                                      "\"Hallo" + separator + " Welt\"\r\n");
        const auto run =
            restext("import " + container + " " + (dir / "de.csv") + " -o " + (dir / "out.res"));
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(textsOf(dir / "out.res")[0], "Hallo" + separator + " Welt");
    }
    // Index is accepted in any case, so what is missing is the translation column. The message
    // repeats the names it read and the separator it assumed, so that a wrong guess can be told
    // from a wrong heading.
    writeFile(dir / "de.csv", "Index;Text\r\n0;Hallo\r\n");
    const auto run =
        restext("import " + container + " " + (dir / "de.csv") + " -o " + (dir / "out.res"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("de.csv:1: the first record must name the columns \"index\" and "
                              "\"translation\"; read with the separator \";\" (semicolon), it "
                              "names \"Index\", \"Text\""),
              std::string::npos)
        << run.errors;
}

TEST_F(RestextFiles, AnOutputNamedLikeAnImageContainerIsWarnedAbout) {
    // A heading without records keeps the texts as they are; the test is about the output's name
    // alone.
    writeFile(dir / "de.csv", "index,translation\n");
    auto run = restext("import " + container + " " + (dir / "de.csv") + " -o " + (dir / "out.res"));
    EXPECT_EQ(run.status, 0) << run.errors;
    // The name out.res lacks "text", so the next program to open this file by its name would treat
    // its texts as pictures. It is a warning and not a refusal, since the user may rename the file
    // later.
    EXPECT_NE(run.errors.find("warning: " + (dir / "out.res") +
                              ": this text container will be "
                              "taken for an image container (a container is a text container "
                              "only when its file name, without the folder, contains \"text\""),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(readFile(dir / "out.res"), savedContainerOf(kTexts)) << "written all the same";
    // The capitals show that the case of the letters does not matter to the rule.
    run = restext("import " + container + " " + (dir / "de.csv") + " -o " + (dir / "outTEXT.res"));
    EXPECT_EQ(run.status, 0);
    // With a fitting name there is nothing to report at all, so the error stream has to be
    // completely empty.
    EXPECT_EQ(run.errors, "");
}

}  // namespace
}  // namespace zarn
