// restext's output files: whole or nothing, under faults and signals, never through a link,
// never beyond what a container can address.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>

#include "Commands.h"
#include "ContainerLayout.h"
#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "ReplacingOutput.h"
#include "RestextCommands.h"
#include "TestSupport.h"

namespace zarn {
namespace {

using test::filesIn;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Two rounds over the same existing file: the first output is destroyed without a commit, the
// second is committed.
TEST(ReplacingOutput, AppearsOnlyOnCommit) {
    TempDir dir;
    writeFile(dir / "out.po", "old");
    {
        ReplacingOutput output(dir / "out.po", {}, systemFileSystem());
        output.file().write("new", 3);
        EXPECT_EQ(readFile(dir / "out.po"), "old");
        EXPECT_EQ(filesIn(dir.path()).size(), 2u) << "the temporary file beside it";
    }
    EXPECT_EQ(readFile(dir / "out.po"), "old") << "no commit: nothing replaced";
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"out.po"});

    ReplacingOutput output(dir / "out.po", {}, systemFileSystem());
    output.file().write("new", 3);
    // The object is still alive at the checks below, so commit() itself, not the destructor, must
    // put the new bytes in place and leave no second file.
    output.commit();
    EXPECT_EQ(readFile(dir / "out.po"), "new");
    EXPECT_EQ(filesIn(dir.path()), std::set<std::string>{"out.po"});
}

// Each of the usual ending signals removes the temporary file before the process ends by it.
TEST(ReplacingOutputDeathTest, EndingSignalsRemoveTheTemporaryFile) {
    // "fast": the child is forked at the statement and writes into this test's folder, which is
    // then checked and removed here. A re-run child ("threadsafe") would make a folder of its
    // own, which its signal leaves behind, and this one would stay empty whatever happened.
    GTEST_FLAG_SET(death_test_style, "fast");
    // KilledBySignal passes only when the child dies of the signal itself, so cleaning up and then
    // exiting with a status would fail.
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) {
        SCOPED_TRACE(strsignal(signalNumber));
        TempDir dir;
        EXPECT_EXIT(
            {
                ReplacingOutput output(dir / "out.res", {}, systemFileSystem());
                output.file().write("partial", 7);
                std::raise(signalNumber);
                std::_Exit(0);  // not reached
            },
            testing::KilledBySignal(signalNumber), "");
        // raise() ends the child before its block closes, so the destructor does not run there:
        // the handling of the signal has to remove the file.
        EXPECT_TRUE(filesIn(dir.path()).empty());
    }
}

// The refusal must come from the constructor, as nothing is written or committed here. The
// messages end in the system's texts for EISDIR, EINVAL and ENOENT.
TEST(ReplacingOutput, RefusesTargetsItMustNotReplace) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder");
    const auto fifo = dir / "fifo";
    // ASSERT, because without the FIFO its case would name a file that does not exist yet, which
    // is an acceptable target.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string target;
        std::string message;
    } cases[] = {
        {dir / "folder", "Cannot create file \"" + (dir / "folder") + "\". Is a directory"},
        {fifo, "Cannot create file \"" + fifo + "\". Invalid argument"},
        {dir / "missing/out.po",
         "Cannot create file \"" + (dir / "missing/out.po") + "\". No such file or directory"},
    };
    for (const auto& c : cases) {
        try {
            ReplacingOutput output(c.target, {}, systemFileSystem());
            ADD_FAILURE() << c.target << " was accepted";
        } catch (const ResError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"fifo", "folder"}));
}

TEST(ReplacingOutput, ReplacesASymbolicLinkNeverItsTarget) {
    TempDir dir;
    writeFile(dir / "elsewhere.po", "keep");
    std::filesystem::create_symlink(dir / "elsewhere.po", dir.path() / "out.po");
    std::filesystem::create_symlink(dir / "nothing.po", dir.path() / "dangling.po");
    for (const std::string name : {"out.po", "dangling.po"}) {
        ReplacingOutput output(dir / name, {}, systemFileSystem());
        output.file().write("new", 3);
        output.commit();
        // is_symlink looks at the name itself, whereas reading goes through a link: new bytes
        // written through out.po into elsewhere.po would pass the next line.
        EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / name));
        EXPECT_EQ(readFile(dir / name), "new");
    }
    EXPECT_EQ(readFile(dir / "elsewhere.po"), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nothing.po"));
}

TEST(ReplacingOutput, AFailedWriteNamesTheOutputAndLeavesNothing) {
    TempDir dir;
    test::FaultyFileSystem fs;
    // Two of the four bytes fit. No commit follows, so the error has to surface in write() at the
    // latest, and it must name out.po, not the temporary file.
    fs.limitDiskSpace(2);
    try {
        ReplacingOutput output(dir / "out.po", {}, fs);
        output.file().write("abcd", 4);
        ADD_FAILURE() << "the write passed";
    } catch (const ResError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write file \"" + (dir / "out.po") + "\". Stream write error");
    }
    // The exception destroys the output before the catch block runs, so the temporary file must be
    // gone by now.
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

TEST(ExtractItems, AFailedWriteNamesTheExportFile) {
    TempDir dir;
    writeFile(dir / "gametext.res", test::textContainer({"Hello", "World"}));
    test::FaultyFileSystem fs;
    fs.limitDiskSpace(8);  // "Hello" and its zero byte fit, "World" does not
    try {
        // palette.bin is never created: a text export has to get as far as item 1 without it.
        extractItems(dir / "gametext.res", dir.path().string(), dir / "palette.bin", fs);
        ADD_FAILURE() << "the export passed";
    } catch (const ResError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot write file \"" + (dir / "0001.txt") + "\". Stream write error");
    }
    // Each item is a file of its own, so the one finished before the failure stays. The length 6
    // is given to keep the zero byte in the comparison.
    EXPECT_EQ(readFile(dir / "0000.txt"), std::string("Hello\0", 6));
}

TEST(ContainerLayout, ItemsBeyondSignedOffsetsAreFound) {
    constexpr std::uint64_t MiB = 1 << 20;
    const struct {
        const char* what;
        std::int64_t dataStart;
        // Lengths leave out the zero byte after each text. One text of INT32_MAX - 15 bytes from
        // byte 14 ends at 14 + 2147483632 + 1 = 2147483647, which fits; one byte more does not.
        std::vector<std::uint64_t> lengths;
        // Items count from 0. With the last field true, the item is one past the last and start is
        // where the data ends. In the grown case item 2 starts at 36 + 1026 MiB = 1,075,839,012
        // and item 3 at 36 + 2049 MiB = 2,148,532,260, above 2,147,483,647.
        std::optional<LayoutOverflow> expected;
    } cases[] = {
        {"no items", 10, {}, std::nullopt},
        {"ends on the last addressable byte", 14, {INT32_MAX - 15}, std::nullopt},
        {"ends one byte beyond it", 14, {INT32_MAX - 14}, LayoutOverflow{1, 2147483648, true}},
        // Items of 10 B, 1023 MiB + 3 MiB, 1023 MiB and 100 MiB: item 2 still starts below
        // 2^31 - 1, item 3 does not.
        {"a grown text moves item 3 out of range",
         26,
         {9, 1026 * MiB - 1, 1023 * MiB - 1, 100 * MiB - 1},
         LayoutOverflow{3, 26 + 10 + 2049 * MiB, false}},
        {"the same without the growth fits",
         26,
         {9, 1023 * MiB - 1, 1023 * MiB - 1, 1},
         std::nullopt},
        {"a text longer than any container",
         14,
         {std::uint64_t{1} << 50, 0},
         LayoutOverflow{1, 14 + (std::int64_t{1} << 40) + 1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In the last case a length of 2^50 is expected to count as 2^40, so item 1 starts at 14 +
        // 2^40 + 1. Changing that cap changes the case.
        const auto overflow = layoutOverflow(c.dataStart, c.lengths);
        // ASSERT stops the test on a mismatch, because both optionals are dereferenced below; the
        // continue skips the cases where both are empty.
        ASSERT_EQ(overflow.has_value(), c.expected.has_value());
        if (!overflow) continue;
        EXPECT_EQ(overflow->item, c.expected->item);
        EXPECT_EQ(overflow->start, c.expected->start);
        EXPECT_EQ(overflow->end, c.expected->end);
    }
    EXPECT_EQ(layoutOverflowMessage("mod/gametext.res", {3, 2252341274, false}),
              "Cannot write \"mod/gametext.res\": item 3 would start at byte 2,252,341,274, "
              "beyond byte 2,147,483,647, the last that a container's signed 32-bit offsets can "
              "address; nothing written");
}

// The listing reads the file item by item; it must show what the window's Open lists, for
// well-formed and broken containers alike, and texts long enough to be decoded in pieces.
TEST(ListContainer, ShowsWhatTheOpenListsWithoutTheWholeFileInMemory) {
    // The fixed seed gives the same containers in each run, so the container number in a failure's
    // trace leads back to the same bytes.
    std::mt19937 random(20261215);
    auto bytes = [&random](std::size_t count) {
        std::string out(count, '\0');
        for (char& c : out) c = static_cast<char>(random() % 256);
        return out;
    };
    std::vector<std::string> containers = {"", "\x01", "\x01\x00\x0E\x00",
                                           "\x01\x00\x0E\x00\x00\x00\x00",
                                           test::textContainer({"abc", "de"}).substr(0, 15)};
    for (int i = 0; i < 30; ++i) {
        // Zero to five texts. About one in three has 70,000 to 139,999 bytes, the others at most
        // 39.
        std::vector<std::string> texts(random() % 6);
        for (std::string& text : texts)
            text = bytes(random() % 3 == 0 ? 70000 + random() % 70000 : random() % 40);
        std::string container = test::textContainer(texts);
        if (i % 3 == 1 && container.size() > 14) container.resize(container.size() - random() % 20);
        if (i % 5 == 2 && container.size() > 14)
            container[14 + random() % 4] = static_cast<char>(random());
        containers.push_back(container);
    }
    TempDir dir;
    // In windows-932 a character can take two bytes, so a piece of a long text can end in the
    // middle of one; in windows-1252 it cannot.
    for (const char* pageName : {"windows-1252", "windows-932"}) {
        const CodePage page = *CodePage::byName(pageName);
        for (std::size_t c = 0; c < containers.size(); ++c) {
            SCOPED_TRACE(std::string(pageName) + " container " + std::to_string(c));
            const std::string path = dir / "gametext.res";
            writeFile(path, containers[c]);
            // Rows printed before an error stay here and are compared too, so a broken container
            // must list the same rows up to its failure.
            std::ostringstream listed;
            std::string failure;
            try {
                listContainer(path, page, listed);
            } catch (const ResError& error) {
                failure = error.what();
            }
            // The expected side comes from readContainer on the same file. The table is declared
            // outside the try so that rows it holds after a throw still count.
            ItemTable table;
            table.rows.clear();
            std::string trace;
            std::string expectedFailure;
            try {
                readContainer(*systemFileSystem().openRead(path), ContainerKind::Text, table,
                              trace);
            } catch (const ResError& error) {
                expectedFailure = error.what();
            }
            std::string expected = "Index\tOffset\tPosition\tSize\tText\n";
            // A cell the row lacks becomes empty text between its tabs, not a 0.
            auto cell = [](const ItemRow& row, ItemRow::Cell which, std::int32_t value) {
                return row.has(which) ? std::to_string(value) : std::string();
            };
            for (const ItemRow& row : table.rows) {
                expected += cell(row, ItemRow::IndexCell, row.index) + '\t' +
                            cell(row, ItemRow::OffsetCell, row.offset) + '\t' +
                            cell(row, ItemRow::PositionCell, row.position) + '\t' +
                            cell(row, ItemRow::SizeCell, row.size) + '\t' +
                            escapedForListing(page.decode(row.text)) + '\n';
            }
            EXPECT_EQ(listed.str(), expected);
            // The listing's message may go on after the reader's, so only its beginning is
            // compared. With no failure expected this compares two empty strings and passes for
            // any message, hence the next line.
            EXPECT_EQ(failure.substr(0, expectedFailure.size()), expectedFailure);
            EXPECT_EQ(failure.empty(), expectedFailure.empty());
        }
    }
}

}  // namespace
}  // namespace zarn
