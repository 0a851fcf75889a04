// The translator's work file over an edit session: the texts written as PO or CSV (edited texts
// as translations, a translation loaded as it stands kept, the zero byte a Save appended left
// out) and a translation file read back, refused whole when any entry is refused.
#include <gtest/gtest.h>

#include "EditSession.h"
#include "Fixtures.h"
#include "WorkFile.h"

namespace zarn {
namespace {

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
    session.startAfresh();

    const std::string po =
        workFileText(session, TranslationFormat::Po, "menutext.res", "2026-01-01 00:00+0000");
    EXPECT_NE(po.find("X-Zarn-Codepage: windows-1252"), std::string::npos) << po;
    for (const char* entry : {"msgctxt \"0\"\nmsgid \"Sword\"\nmsgstr \"Schwert\"\n",
                              "msgctxt \"1\"\nmsgid \"Shield\"\nmsgstr \"\"\n",
                              "msgctxt \"2\"\nmsgid \"OK\"\nmsgstr \"OK\"\n"})
        EXPECT_NE(po.find(entry), std::string::npos) << entry << "\nin\n" << po;

    const std::string csv =
        workFileText(session, TranslationFormat::Csv, "menutext.res", "2026-01-01 00:00+0000");
    for (const char* record : {",Sword,Schwert\r\n", ",Shield,\r\n", ",OK,OK\r\n"})
        EXPECT_NE(csv.find(record), std::string::npos) << record << "\nin\n" << csv;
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
        EXPECT_EQ(said.substr(0, said.size() - 15), message.substr(0, message.size() - 15));
        EXPECT_TRUE(said.ends_with("nothing changed")) << said;
    }
}

TEST_F(WorkFile, AFileThatNamesItsCodePageIsReadInIt) {
    const std::string path = folder.put("cyrillic.csv",
                                        "index,source (windows-1251),translation\r\n"
                                        "1,Shield,\xD0\xA9\xD0\xB8\xD1\x82\r\n");
    const LoadedWorkFile loaded = readWorkFile(path, table.rows.size(), codePage);
    EXPECT_EQ(loaded.codePage.name(), "windows-1251");
    EXPECT_EQ(loaded.texts, (std::vector<std::pair<int, std::string>>{{1, "\xD9\xE8\xF2"}}));
}

}  // namespace
}  // namespace zarn
