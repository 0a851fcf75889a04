// Containers that the fuzz targets (fuzz/) turned up, kept so that what they showed stays true.
// Each is opened and then saved in memory.

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "ResError.h"

namespace zarn::test {
namespace {

TEST(FuzzFindings, OpenAndSaveOfFoundContainers) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string openError;  // "" when the Open completes
        std::vector<RowNumbers> rows;
        std::vector<std::pair<std::string, std::string>> exports;  // file name and bytes
        std::string saved;                                         // what Save writes afterwards
    };
    const Case cases[] = {
        {"empty items placed past the end of the file export empty files",
         std::string("\x01\x60\x14\x00\x00\x00\xed\x01\xed\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00",
                     19),
         "",
         {{0, 20, 20, 0}, {1, 0, 20, 0}},
         {{"0000.txt", ""}, {"0001.txt", ""}},
         containerBytes(0x6001, 20, {0x01ed01ed, 1, 2}, std::string(3, '\0'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileSystem fs;
        const ProgramFolders folders = memoryProgram(fs);
        const std::string path = "/games/gametext.res";
        fs.put(path, c.bytes);
        ItemTable table;
        std::string trace;
        SourceHandle source;
        std::string error;
        try {
            openContainer(path, folders, table, trace, source, fs);
        } catch (const ResError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.openError);
        EXPECT_EQ(numbersOf(table), c.rows);
        for (const auto& [name, bytes] : c.exports) {
            EXPECT_EQ(fs.contents(folders.exportFolder + name), bytes) << name;
        }

        const std::string output = saveContainer(path, folders, table, source, fs);
        EXPECT_EQ(fs.contents(output), c.saved);
        EXPECT_EQ(fs.contents(path), c.bytes);
    }
}

}  // namespace
}  // namespace zarn::test
