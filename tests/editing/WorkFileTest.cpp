// The translator's work file over an edit session: the texts written as PO or CSV (edited texts
// as translations, a translation loaded as it stands kept, the zero byte a Save appended left
// out) and a translation file read back, refused whole when any entry is refused.
#include <gtest/gtest.h>

#include "EditSession.h"
#include "Fixtures.h"
#include "WorkFile.h"

namespace zarn {
namespace {

// Gives a test four rows whose index equals their position, 0 to 3, and a session over them.
// Members are initialised in declaration order, so table and codePage must stand before session,
// which is built from both; the rows are filled in only after the session exists.
class WorkFile : public testing::Test {
protected:
    WorkFile() {
        table.rows.clear();
        std::int32_t index = 0;
        for (const char* text : {"Sword", "Shield", "OK", "Gold: %d"})
            table.rows.push_back({.index = index++, .text = text});
    }

    ItemTable table;
    CodePage codePage = *CodePage::byName("windows-1252");
    EditSession session{table, codePage};
    test::ProgramFolder folder;
};

TEST_F(WorkFile, EditedAndLoadedTextsAreWrittenAsTranslations) {
    session.storeTyped(0, u"Schwert");
    session.loadTranslation({{2, "OK"}});  // translated as it stands
    // After a Save every text ends in a zero byte, which no translation carries.
    for (ItemRow& row : table.rows) row.text.push_back('\0');
    table.textsTerminated = true;
    // Starting afresh must not lose what the first two calls recorded: the files below still pair
    // Schwert with its source Sword and still count the loaded OK as a translation.
    session.startAfresh();

    const std::string po =
        workFileText(session, TranslationFormat::Po, "menutext.res", "2026-01-01 00:00+0000");
    EXPECT_NE(po.find("X-Zarn-Codepage: windows-1252"), std::string::npos) << po;
    // Rows 1 and 2 both still read as their sources do, yet differ here: Shield was never touched,
    // so its msgstr is empty, while OK was loaded as a translation and is written out.
    for (const char* entry : {"msgctxt \"0\"\nmsgid \"Sword\"\nmsgstr \"Schwert\"\n",
                              "msgctxt \"1\"\nmsgid \"Shield\"\nmsgstr \"\"\n",
                              "msgctxt \"2\"\nmsgid \"OK\"\nmsgstr \"OK\"\n"})
        EXPECT_NE(po.find(entry), std::string::npos) << entry << "\nin\n" << po;

    const std::string csv =
        workFileText(session, TranslationFormat::Csv, "menutext.res", "2026-01-01 00:00+0000");
    for (const char* record : {",Sword,Schwert\r\n", ",Shield,\r\n", ",OK,OK\r\n"})
        EXPECT_NE(csv.find(record), std::string::npos) << record << "\nin\n" << csv;
    // The search is for a character; a string literal "\0" would count as empty and be found at
    // position 0.
    EXPECT_EQ(csv.find('\0'), std::string::npos);

    // Handed on in parts, the same bytes.
    std::string parts;
    writeWorkFile(session, TranslationFormat::Csv, "menutext.res", "2026-01-01 00:00+0000",
                  [&parts](std::string_view part) { parts += part; });
    EXPECT_EQ(parts, csv);
}

TEST_F(WorkFile, AWrittenFileReadsBackIntoTheSameTexts) {
    session.storeTyped(0, u"Schwert");
    session.storeTyped(3, u"Gold: %d M\u00FCnzen");
    const std::string path = folder.put(
        "menutext.po",
        workFileText(session, TranslationFormat::Po, "menutext.res", "2026-01-01 00:00+0000"));
    // Rows 1 and 2 were written with an empty translation and are absent from the result. The ü
    // returns as 0xFC, its single byte in windows-1252.
    const LoadedWorkFile loaded = readWorkFile(path, table.rows.size(), codePage);
    EXPECT_EQ(loaded.codePage.name(), "windows-1252");
    EXPECT_EQ(loaded.texts, (std::vector<std::pair<int, std::string>>{{0, "Schwert"},
                                                                      {3, "Gold: %d M\xFCnzen"}}));
}

TEST_F(WorkFile, EveryRefusedEntryIsListedWithItsPlace) {
    const std::string path =
        folder.put("bad.csv", "index,translation\r\n0,Schwert\r\n7,Helm\r\n1,\xCE\xA9\r\n");
    try {
        readWorkFile(path, table.rows.size(), codePage);
        FAIL() << "the file was taken";
    } catch (const TranslationError& refused) {
        const std::string message = refused.what();
        EXPECT_NE(message.find(path + ":3:"), std::string::npos) << message;
        EXPECT_NE(message.find(path + ":4:"), std::string::npos) << message;
        EXPECT_NE(message.find("U+03A9"), std::string::npos) << message;
        // As the windows say it: the load changed nothing.
        const std::string said = refusedLoadMessage(refused);
        // Both endings, "nothing written" and "nothing changed", have 15 characters. With them cut
        // off the two messages must be equal, so a new wording of either ending may need this
        // number changed.
        EXPECT_EQ(said.substr(0, said.size() - 15), message.substr(0, message.size() - 15));
        EXPECT_TRUE(said.ends_with("nothing changed")) << said;
    }
}

TEST_F(WorkFile, AFileThatNamesItsCodePageIsReadInIt) {
    // The code page stands in the heading of the source column and wins over the windows-1252
    // passed in. The UTF-8 pairs D0 A9, D0 B8 and D1 82 become the single windows-1251 bytes D9,
    // E8 and F2.
    const std::string path = folder.put("cyrillic.csv",
                                        "index,source (windows-1251),translation\r\n"
                                        "1,Shield,\xD0\xA9\xD0\xB8\xD1\x82\r\n");
    const LoadedWorkFile loaded = readWorkFile(path, table.rows.size(), codePage);
    EXPECT_EQ(loaded.codePage.name(), "windows-1251");
    EXPECT_EQ(loaded.texts, (std::vector<std::pair<int, std::string>>{{1, "\xD9\xE8\xF2"}}));
}

TEST_F(WorkFile, ACsvFieldOverSeveralLinesKeepsTheLinesOfTheRecordsAfterIt) {
    const std::string path = folder.put(
        "lines.csv", "index,translation\r\n0,\"Zwei\r\nZeilen, \"\"zitiert\"\"\"\r\n7,Helm\r\n");
    try {
        readWorkFile(path, table.rows.size(), codePage);
        FAIL() << "the file was taken";
    } catch (const TranslationError& refused) {
        EXPECT_EQ(std::string(refused.what()),
                  path + ":4: entry \"7\": the container has no item 7 (its items are 0 to 3)\n"
                         "nothing written");
    }
    const std::string good =
        folder.put("good.csv", "index,translation\r\n0,\"Zwei\r\nZeilen, \"\"zitiert\"\"\"\r\n");
    EXPECT_EQ(readWorkFile(good, table.rows.size(), codePage).texts,
              (std::vector<std::pair<int, std::string>>{{0, "Zwei\r\nZeilen, \"zitiert\""}}));
}

// A PO file is read entry by entry; its header names the code page, wherever it stands.
TEST_F(WorkFile, APoFileIsReadInTheCodePageItsHeaderNames) {
    const std::string header =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"X-Zarn-Codepage: windows-1251\\n\"\n\n";
    const std::string shield = "msgctxt \"1\"\nmsgid \"Shield\"\nmsgstr \"\xD0\xA9\xD0\xB8\xD1\x82\"\n\n";
    const std::string sword = "msgctxt \"0\"\nmsgid \"Sword\"\nmsgstr \"\xD0\x9C\xD0\xB5\xD1\x87\"\n\n";
    // The pairs come in the order of the entries in the file, not by index: Shield, item 1, stands
    // before Sword, item 0, in the three texts below.
    const std::vector<std::pair<int, std::string>> inWindows1251 = {{1, "\xD9\xE8\xF2"},
                                                                    {0, "\xCC\xE5\xF7"}};
    // The header comes first, in the middle and last. Entries that stand before it must still end
    // up in windows-1251, not in the windows-1252 passed in.
    for (const std::string& text :
         {header + shield + sword, shield + header + sword, shield + sword + header}) {
        const LoadedWorkFile loaded =
            readWorkFile(folder.put("cyrillic.po", text), table.rows.size(), codePage);
        EXPECT_EQ(loaded.codePage.name(), "windows-1251") << text;
        EXPECT_EQ(loaded.texts, inWindows1251) << text;
    }
}

// What is refused, in the order the file gives it: the file's own faults before a code page it
// names that is none, and that before the entries it could not take.
TEST_F(WorkFile, APoFileIsRefusedForItsFirstKindOfFault) {
    const std::string unknownPage =
        "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"X-Zarn-Codepage: windows-9999\\n\"\n\n";
    const std::string twice = "msgctxt \"2\"\nmsgid \"OK\"\nmsgstr \"Gut\"\n\n"
                              "msgctxt \"02\"\nmsgid \"OK\"\nmsgstr \"Okay\"\n\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {twice + "msgctxt \"3\"\nmsgid \"Gold: %d\"\nmsgstr \"\xCE\xA9 %d\"\n",
         "PATH:5: entry \"02\": item 2 is already given on line 1\n"
         "PATH:9: entry \"3\": \"\xCE\xA9\" (U+03A9), character 1 of the translation, cannot be "
         "written in windows-1252\nnothing written"},
        {twice + unknownPage,
         "PATH: the file names the code page \"windows-9999\", which is not a code page restext "
         "knows"},
        {twice + unknownPage + "msgid \"no index\"\nmsgstr \"x\"\n",
         "PATH:13: an entry without msgctxt; restext keeps the item's index there"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.put("refused.po", c.text);
        try {
            readWorkFile(path, table.rows.size(), codePage);
            ADD_FAILURE() << "the file was taken: " << c.text;
        } catch (const TranslationError& refused) {
            std::string expected = c.message;
            // The search starts from the front again after a replacement, so the loop ends only if
            // the path put in does not itself contain PATH.
            for (std::size_t at; (at = expected.find("PATH")) != std::string::npos;)
                expected.replace(at, 4, path);
            EXPECT_EQ(refused.what(), expected);
        }
    }
}

}  // namespace
}  // namespace zarn
