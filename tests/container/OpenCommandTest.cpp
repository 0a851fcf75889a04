#include <gtest/gtest.h>

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "FaultyFileSystem.h"
#include "ForwardingFileSystem.h"
#include "Fixtures.h"
#include "ResError.h"
#include "SystemErrors.h"

namespace zarn::test {
namespace {

class OpenCommand : public ::testing::Test {
protected:
    // Runs the Open command and returns its error message ("" when it completed).
    std::string open(const std::string& path, FileSystem& fs = systemFileSystem()) {
        try {
            openContainer(path, program.folders(), table, trace, source, fs);
            return "";
        } catch (const ResError& error) {
            return error.what();
        }
    }

    ProgramFolder program;
    ItemTable table;
    std::string trace;
    SourceHandle source;
};

TEST_F(OpenCommand, ListsRowsTraceAndTextsOfTheDataStart22Example) {
    // Entries 0, 4, 9, 15: items "abc", "defg", "hijkl", each zero-terminated.
    const auto path = program.put("gametext.res", containerBytes(0x0201, 22, {0, 4, 9, 15},
                                                                 std::string("abc\0defg\0hijkl\0", 15)));
    ASSERT_EQ(open(path), "");

    EXPECT_TRUE(table.headerLabelled);
    EXPECT_EQ(table.rowCount(), 4);
    EXPECT_EQ(numbersOf(table), (std::vector<RowNumbers>{{0, 22, 22, 4}, {1, 4, 26, 5}, {2, 9, 31, 6}}));
    EXPECT_EQ(textsOf(table), (std::vector<std::string>{"abc", "defg", "hijkl"}));
    EXPECT_EQ(trace,
              "TypeCode: 513\n"
              "Total Items: 4\n"
              "First Item Pos: 22\n"
              "Next Item: Offset: 4 Pos: 26\n"
              "Next Item: Offset: 9 Pos: 31\n"
              "Next Item: Offset: 15 Pos: 37\n");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->path(), path);
    EXPECT_EQ(readFile(program.exportPath("0001.txt")), std::string("defg\0", 5));
}

TEST_F(OpenCommand, TextsAreTheItemBytesLessTheLastByte) {
    struct Case {
        std::string item;
        std::string text;
    };
    const Case cases[] = {
        {std::string("Hello\0", 6), "Hello"},
        {"Hello", "Hell"},                                  // no terminator: loses a letter
        {std::string("a\0b\0", 4), std::string("a\0b", 3)},  // inner zero bytes stay
        {std::string("\0", 1), ""},
        {"", ""},                                           // Size 0
        {std::string("\xFF\x81\x00\x7F\0", 5), std::string("\xFF\x81\x00\x7F", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        source.reset();  // Windows refuses to rewrite a file that an open handle holds
        const auto path = program.put("text.res",
                                      containerBytes(1, 14, {0, static_cast<std::int32_t>(c.item.size())}, c.item));
        ASSERT_EQ(open(path), "");
        EXPECT_EQ(textsOf(table), std::vector<std::string>{c.text});
        EXPECT_EQ(readFile(program.exportPath("0000.txt")), c.item);
    }
}

TEST_F(OpenCommand, ItemCountEdgeCases) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<RowNumbers> rows;
    };
    const Case cases[] = {
        {"data start 10: no items", containerBytes(7, 10, {0}, ""), {}},
        {"data start 13: no items", containerBytes(7, 13, {0}, "abc"), {}},
        {"data start below 10", containerBytes(7, 3, {0}, ""), {}},
        {"data start 14: one item", containerBytes(7, 14, {0, 2}, std::string("A\0", 2)),
         {{0, 14, 14, 2}}},
        // 16 is not 10 + 4: the entry after the end entry is taken as item bytes.
        {"data start 16: one item from byte 16", containerBytes(7, 16, {0, 3}, std::string("xyB\0\0", 5)),
         {{0, 16, 16, 3}}},
        {"entry 0 not zero", containerBytes(7, 18, {99, 2, 5}, std::string("A\0BC\0", 5)),
         {{0, 18, 18, 2}, {1, 2, 20, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source.reset();  // Windows refuses to rewrite a file that an open handle holds
        ASSERT_EQ(open(program.put("sometext.res", c.bytes)), "");
        EXPECT_EQ(table.rowCount(), 1 + static_cast<int>(c.rows.size()));
        EXPECT_EQ(numbersOf(table), c.rows);
    }
}

TEST_F(OpenCommand, PositionsAndSizesWrapAround) {
    // Entries make positions wrap past 2^31 and sizes go negative; the rows are listed before
    // the export of the first item finds it runs past the end of the file.
    const auto bytes = containerBytes(1, 18, {0, INT32_MAX, 4}, std::string("abcd\0", 5));
    EXPECT_EQ(open(program.put("gamepic.res", bytes)), "Stream read error");
    EXPECT_EQ(numbersOf(table),
              (std::vector<RowNumbers>{{0, 18, 18, INT32_MAX}, {1, INT32_MAX, INT32_MIN + 17, 4 - INT32_MAX}}));
}

// Megabytes of texts: every text is cut whole, wherever it lies in the container.
TEST_F(OpenCommand, EveryTextOfALargeContainerIsCutWhole) {
    std::vector<std::string> texts;
    for (int i = 0; i < 700; ++i) {
        std::string text(static_cast<std::size_t>(3000 + (i * 977) % 9000), static_cast<char>('a' + i % 26));
        text += std::to_string(i);
        texts.push_back(std::move(text));
    }
    ASSERT_EQ(open(program.put("bigtext.res", textContainer(texts))), "");
    EXPECT_EQ(textsOf(table), texts);
    EXPECT_EQ(readFile(program.exportPath("0699.txt")), texts.back() + '\0');
}

TEST_F(OpenCommand, ImageContainerListsRowsWithoutTexts) {
    const std::string item(1000, '\x42');
    const auto path = program.put("gamepic.res", containerBytes(2, 18, {0, 1000, 1001}, item + "Z"));
    ASSERT_EQ(open(path), "");
    EXPECT_EQ(textsOf(table), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(readFile(program.exportPath("0000.pcx")), item + program.palette());
    EXPECT_FALSE(std::filesystem::exists(program.exportPath("0001.pcx")));  // Size 1
}

TEST_F(OpenCommand, SecondOpenReplacesEverything) {
    ASSERT_EQ(open(program.put("a/firsttext.res", textContainer({"one", "two", "three"}))), "");
    const std::string second = program.put("b/secondtext.res", textContainer({"uno"}, 9));
    ASSERT_EQ(open(second), "");
    EXPECT_EQ(numbersOf(table), (std::vector<RowNumbers>{{0, 14, 14, 4}}));
    EXPECT_EQ(textsOf(table), std::vector<std::string>{"uno"});
    EXPECT_EQ(trace, "TypeCode: 9\nTotal Items: 2\nFirst Item Pos: 14\nNext Item: Offset: 4 Pos: 18\n");
    EXPECT_EQ(source->path(), second);
    // Higher-numbered exports of the first container stay.
    EXPECT_EQ(readFile(program.exportPath("0000.txt")), std::string("uno\0", 4));
    EXPECT_EQ(readFile(program.exportPath("0002.txt")), std::string("three\0", 6));
}

// What each failure leaves behind: the message, the rows, the trace and the held source.
TEST_F(OpenCommand, FailuresKeepWhatTheCommandHadDone) {
    const std::string good = program.put("goodtext.res", textContainer({"keep", "these", "rows"}));
    struct Case {
        const char* what;
        std::string bytes;
        std::string trace;                // after the failure ("old" = untouched)
        std::vector<RowNumbers> numbers;  // number cells after the failure
        std::vector<bool> hasSize;
    };
    const std::string old = "old";
    const Case cases[] = {
        {"one byte", "\x01", old, {{0, 22, 22, 5}, {1, 5, 27, 6}, {2, 11, 33, 5}}, {true, true, true}},
        {"no data start", containerBytes(3, 0, {}, "").substr(0, 4), "TypeCode: 3\n",
         {{0, 22, 22, 5}, {1, 5, 27, 6}, {2, 11, 33, 5}}, {true, true, true}},
        {"no entry 0", containerBytes(3, 14, {}, "").substr(0, 8),
         "TypeCode: 3\nTotal Items: 2\nFirst Item Pos: 14\n",
         {{0, 14, 14, 0}, {1, 5, 27, 6}, {2, 11, 33, 5}}, {false, true, true}},
        {"entries missing", containerBytes(3, 30, {0, 4}, "abc"),
         "TypeCode: 3\nTotal Items: 6\nFirst Item Pos: 30\n",
         {{0, 30, 30, 0}, {1, 5, 27, 6}, {2, 11, 33, 5}}, {false, true, true}},
        {"hostile data start", containerBytes(3, INT32_MAX, {0}, ""),
         "TypeCode: 3\nTotal Items: 536870910\nFirst Item Pos: 2147483647\n",
         {{0, INT32_MAX, INT32_MAX, 0}, {1, 5, 27, 6}, {2, 11, 33, 5}}, {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(open(good), "");
        trace = "old";
        const std::string bad = program.put("badtext.res", c.bytes);
        EXPECT_EQ(open(bad), "Stream read error");
        EXPECT_EQ(source->path(), bad);
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(numbersOf(table), c.numbers);
        for (std::size_t r = 0; r < c.hasSize.size(); ++r) {
            EXPECT_EQ(table.rows[r].has(ItemRow::SizeCell), c.hasSize[r]) << "row " << r + 1;
        }
        EXPECT_EQ(readFile(bad), c.bytes);
    }
}

TEST_F(OpenCommand, AFileThatCannotBeOpenedKeepsTheHeldSource) {
    const std::string good = program.put("goodtext.res", textContainer({"x"}));
    ASSERT_EQ(open(good), "");
    InputFile* held = source.get();
    table.headerLabelled = false;

    const std::string missing = (program.root() / "nothere.res").string();
    EXPECT_EQ(open(missing), "Cannot open file \"" + missing + "\". " + reasonOf(kNoSuchFile));
    EXPECT_EQ(source.get(), held);
    EXPECT_TRUE(table.headerLabelled);  // set before the file is opened
    EXPECT_EQ(textsOf(table), std::vector<std::string>{"x"});

    const std::string folder = (program.root() / "dat").string();
    EXPECT_EQ(open(folder), "Cannot open file \"" + folder + "\". " + reasonOf(kIsAFolder));
    EXPECT_EQ(source.get(), held);
}

TEST_F(OpenCommand, AContainerTooLargeForMemoryIsRefused) {
    FaultyFileSystem fs;
    fs.reportSize(std::int64_t{1} << 62);
    const std::string path = program.put("hugetext.res", textContainer({"x"}));
    trace = "old";
    EXPECT_EQ(open(path, fs), "Out of memory");
    EXPECT_EQ(source->path(), path);
    EXPECT_EQ(trace, "old");
    EXPECT_TRUE(table.headerLabelled);
}

TEST_F(OpenCommand, AnExportNeverOverwritesTheChosenContainer) {
    // An image container chosen inside the export folder under the name of its first export.
    const std::string picture(100, '\x33');
    const std::string original = containerBytes(2, 14, {0, 100}, picture);
    const std::string path = program.put("dat/0000.pcx", original);
    const int descriptors = openDescriptorCount();
    EXPECT_EQ(open(path), "Cannot create file \"" + path + "\". " + reasonOf(kBusy));
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(openDescriptorCount(), descriptors + 1);  // the held source
}

#ifndef _WIN32
// Another running copy of the program, as far as the export folder is concerned: it tries to
// hold the folder the way an Open holds it for its exports.
class OtherCopy {
public:
    explicit OtherCopy(const std::filesystem::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECTORY)) {}
    ~OtherCopy() { ::close(fd_); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;
    bool tryHold() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void release() { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

// Notes, at every export file created, whether another copy could hold the folder then.
class HoldWatch final : public ForwardingFileSystem {
public:
    explicit HoldWatch(OtherCopy& other) : ForwardingFileSystem(systemFileSystem()), other_(other) {}
    std::unique_ptr<OutputFile> create(const std::string& path,
                                       const InputFile* heldSource) override {
        if (other_.tryHold()) {
            ++otherHeld;
            other_.release();
        }
        ++created;
        return ForwardingFileSystem::create(path, heldSource);
    }
    int created = 0;
    int otherHeld = 0;

private:
    OtherCopy& other_;
};
#endif

// Two running copies of the program never write the same export files at the same time: an
// Open holds the export folder from its first export to its end, and one that finds it held by
// the other copy writes nothing.
TEST_F(OpenCommand, TheExportFolderIsHeldAgainstAnotherCopy) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps other programs out of each export file by its share mode";
#else
    const std::string path = program.put("gametext.res", textContainer({"a", "b", "c"}));
    const std::string cut = program.put("cuttext.res", containerBytes(1, 18, {0, 2, 90}, "a"));
    OtherCopy other(program.root() / "dat");

    // Held while the exports are written, by a completed Open and by one that fails part-way.
    for (const std::string& container : {path, cut}) {
        SCOPED_TRACE(container);
        HoldWatch watch(other);
        open(container, watch);
        EXPECT_GT(watch.created, 0);
        EXPECT_EQ(watch.otherHeld, 0);
        EXPECT_TRUE(other.tryHold()) << "released when the Open ends";
        other.release();
    }

    // Refused while the other copy holds it: busy, before anything is written.
    std::filesystem::remove(program.exportPath("0001.txt"));
    writeFile(program.exportPath("0000.txt"), "the other copy's");
    ASSERT_TRUE(other.tryHold());
    const std::string first = program.exportPath("0000.txt").string();
    EXPECT_EQ(open(path), "Cannot create file \"" + first + "\". " + reasonOf(kBusy));
    EXPECT_EQ(readFile(first), "the other copy's");
    EXPECT_FALSE(std::filesystem::exists(program.exportPath("0001.txt")));
    EXPECT_EQ(textsOf(table), (std::vector<std::string>{"", "", ""}));
    other.release();
    EXPECT_EQ(open(path), "");
    EXPECT_EQ(readFile(first), std::string("a\0", 2));
#endif
}

TEST_F(OpenCommand, AShortReadOfTheContainerEndsTheCommandBeforeAnyRow) {
    // The copy once came back cut short without an error: the Open said "Done" with cut texts.
    const std::string path = program.put("shorttext.res", textContainer({"first", "second"}));
    FaultyFileSystem fs;
    fs.failNth(FaultyFileSystem::Op::Read, 1);
    trace = "old";
    EXPECT_EQ(open(path, fs), "Stream read error");
    EXPECT_EQ(source->path(), path);
    EXPECT_EQ(trace, "old");
    EXPECT_EQ(table.rows.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(program.root() / "dat"));
}

TEST_F(OpenCommand, AnItemPastTheEndStopsTheExportsAndTextsAtItsRow) {
    // Item 1 claims 100 bytes; the file ends after 6.
    const auto bytes = containerBytes(1, 22, {0, 3, 103, 106}, std::string("ab\0cd\0", 6));
    const int descriptors = openDescriptorCount();
    EXPECT_EQ(open(program.put("shorttext.res", bytes)), "Stream read error");
    EXPECT_EQ(textsOf(table), (std::vector<std::string>{"ab", "", ""}));
    EXPECT_EQ(readFile(program.exportPath("0000.txt")), std::string("ab\0", 3));
    EXPECT_EQ(readFile(program.exportPath("0001.txt")), "");
    EXPECT_FALSE(std::filesystem::exists(program.exportPath("0002.txt")));
    EXPECT_EQ(openDescriptorCount(), descriptors + 1);  // only the held source stays open
}

TEST_F(OpenCommand, ExportFailuresEndTheCommandAtTheirRow) {
    const std::string path = program.put("sometext.res", textContainer({"a", "b", "c"}));
    struct Case {
        const char* what;
        FaultyFileSystem::Op op;
        int nth;
        int err;
        std::string message;
        std::vector<std::string> texts;
    };
    const std::string exportPath = program.exportPath("0001.txt").string();
    const Case cases[] = {
        {"create fails", FaultyFileSystem::Op::Create, 2, kPermissionDenied,
         "Cannot create file \"" + exportPath + "\". " + reasonOf(kPermissionDenied), {"a", "", ""}},
        {"disk full", FaultyFileSystem::Op::Write, 3, 0, "Stream write error", {"a", "b", ""}},
        // Read 1 copies the container; read 2 is row 0's, which brings the small items after
        // it along.
        {"short read", FaultyFileSystem::Op::Read, 2, 0, "Stream read error", {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyFileSystem fs;
        fs.failNth(c.op, c.nth, c.err);
        EXPECT_EQ(open(path, fs), c.message);
        EXPECT_EQ(textsOf(table), c.texts);
        EXPECT_EQ(readFile(path), textContainer({"a", "b", "c"}));
    }
}

// Reading without the export must list, fill and fail exactly like the Open command.
TEST_F(OpenCommand, ReadingWithoutExportAgreesWithOpen) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"welltext.res", textContainer({"Hello", "", std::string("a\0b", 3)})},
        {"pasttext.res", containerBytes(1, 22, {0, 3, 103, 106}, std::string("ab\0cd\0", 6))},
        {"negtext.res", containerBytes(1, 18, {0, 4, 2}, std::string("abcdef", 6))},
        {"emptyattext.res", containerBytes(1, 18, {0, 2, 2}, "ab")},  // Size 0 at the very end
        {"beyondtext.res", containerBytes(1, 18, {0, 90, 90}, "ab")},  // Size 0 past the end
        {"somepic.res", containerBytes(1, 22, {0, 1, 1, 40}, "abcdef")},
        {"shortpic.res", containerBytes(1, 18, {0, 2, 1}, "abc")},
        {"cuttext.res", containerBytes(1, 30, {0, 1}, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = program.put(c.name, c.bytes);
        table = ItemTable{};
        const std::string openError = open(path);

        ItemTable readTable;
        std::string readTrace;
        std::string readError;
        try {
            readContainer(*systemFileSystem().openRead(path), kindOfFileName(path), readTable, readTrace);
        } catch (const ResError& error) {
            readError = error.what();
        }
        EXPECT_EQ(readError, openError);
        EXPECT_EQ(numbersOf(readTable), numbersOf(table));
        EXPECT_EQ(textsOf(readTable), textsOf(table));
        EXPECT_EQ(readTrace, trace);
    }
}

}  // namespace
}  // namespace zarn::test
