#include <gtest/gtest.h>

#include <cerrno>

#include "ContainerSteps.h"
#include "FaultyFileSystem.h"
#include "MemoryFileSystem.h"
#include "Fixtures.h"
#include "ResError.h"
#include "SystemErrors.h"

namespace zarn::test {
namespace {

class SaveCommand : public ::testing::Test {
protected:
    std::string open(const std::string& path) {
        openContainer(path, program.folders(), table, trace, source);
        return path;
    }

    // Runs the Save command; returns the output path, or the error message prefixed by "!".
    std::string save(const std::string& sourceName, FileSystem& fs = systemFileSystem()) {
        return saveTo(program.folders(), sourceName, fs);
    }
    std::string saveTo(const ProgramFolders& folders, const std::string& sourceName,
                       FileSystem& fs = systemFileSystem()) {
        try {
            return saveContainer(sourceName, folders, table, source, fs);
        } catch (const ResError& error) {
            return std::string("!") + error.what();
        }
    }

    ProgramFolder program;
    ItemTable table;
    std::string trace;
    SourceHandle source;
};

TEST_F(SaveCommand, UnchangedContainersComeBackByteForByte) {
    const std::vector<std::vector<std::string>> containers = {
        {"Hello", "World", ""},
        {std::string("\x01\xFF\x80", 3), std::string("in\0ner", 6), "x"},
        {"only one"},
    };
    for (const auto& texts : containers) {
        const std::string original = textContainer(texts, 0xBEEF);
        // Bytes after the last item are not carried over; one zero byte ends the file.
        source.reset();  // Windows refuses to rewrite a file that an open handle holds
        const std::string path = open(program.put("in/gametext.res", original + "trailing"));
        const std::string output = save(path);
        EXPECT_EQ(output, program.exportPath("gametext.res").string());
        EXPECT_EQ(readFile(output), original + '\0');
        EXPECT_EQ(readFile(path), original + "trailing");
    }
}

TEST_F(SaveCommand, EditedTextsMoveTheItemsAfterThem) {
    const std::string path = open(program.put("gametext.res", textContainer({"Hello", "ab", "cdef"})));
    EXPECT_EQ(numbersOf(table), (std::vector<RowNumbers>{{0, 22, 22, 6}, {1, 6, 28, 3}, {2, 9, 31, 5}}));
    table.rows[0].text = "Hi";
    ASSERT_EQ(save(path), program.exportPath("gametext.res").string());

    EXPECT_EQ(numbersOf(table), (std::vector<RowNumbers>{{0, 22, 22, 3}, {1, 3, 25, 3}, {2, 6, 28, 5}}));
    EXPECT_EQ(textsOf(table), (std::vector<std::string>{std::string("Hi\0", 3), std::string("ab\0", 3),
                                                        std::string("cdef\0", 5)}));
    EXPECT_EQ(readFile(program.exportPath("gametext.res")), textContainer({"Hi", "ab", "cdef"}) + '\0');

    // A longer text grows its item; the header keeps its length.
    const std::string longer = open(path);
    table.rows[1].text = "a much longer text";
    save(longer);
    EXPECT_EQ(readFile(program.exportPath("gametext.res")),
              textContainer({"Hello", "a much longer text", "cdef"}) + '\0');
}

TEST_F(SaveCommand, WrittenFormEdgeCases) {
    struct Case {
        const char* what;
        const char* name;
        std::string source;
        std::string written;
    };
    const Case cases[] = {
        {"one item: the end entry only", "onetext.res", textContainer({"abc"}),
         containerBytes(513, 14, {0, 4}, std::string("abc\0\0", 5))},
        {"image items become single zero bytes", "gamepic.res",
         containerBytes(1, 18, {0, 1, 2}, "PQ"), containerBytes(1, 18, {0, 1, 2}, std::string(3, '\0'))},
        {"data start 16 stays in the header", "oddtext.res",
         containerBytes(2, 16, {0, 3}, std::string("..ab\0", 5)),
         containerBytes(2, 16, {0, 3}, std::string("ab\0\0", 4))},
        {"entry 0 copied unchanged", "zerotext.res", containerBytes(3, 14, {77, 2}, std::string("q\0", 2)),
         containerBytes(3, 14, {77, 2}, std::string("q\0\0", 3))},
        {"no items: header and a zero byte", "emptytext.res", containerBytes(4, 10, {5}, "rest"),
         containerBytes(4, 10, {5}, std::string(1, '\0'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = open(program.put(std::string("in/") + c.name, c.source));
        ASSERT_EQ(save(path), program.exportPath(c.name).string());
        EXPECT_EQ(readFile(program.exportPath(c.name)), c.written);
        EXPECT_EQ(readFile(path), c.source);
    }
}

TEST_F(SaveCommand, OffsetsWrapAround) {
    // Sizes are byte counts; offsets that pass 2^31 wrap instead of failing.
    table.rows = {ItemRow{0, 14, 2147483600, 0, 0xF, "abc"}, ItemRow{1, 0, 0, 0, 0xF, std::string(60, 'x')}};
    relayout(table);
    EXPECT_EQ(numbersOf(table), (std::vector<RowNumbers>{{0, 14, 2147483600, 4}, {1, 4, 2147483604, 61}}));
    table.rows[0].position = INT32_MAX;
    table.textsTerminated = false;
    table.rows[0].text = "abc";
    table.rows[1].text = "";
    relayout(table);
    EXPECT_EQ(table.rows[1].position, INT32_MIN + 3);
}

TEST_F(SaveCommand, NoFileUnderTheNameIsANoticeAndChangesNothing) {
    const std::string path = open(program.put("gametext.res", textContainer({"a"})));
    const InputFile* held = source.get();
    for (const std::string& name : {(program.root() / "gone.res").string(), program.root().string()}) {
        EXPECT_EQ(save(name), "!Silly Person, you must open as RES file first");
        EXPECT_EQ(textsOf(table), std::vector<std::string>{"a"});
        EXPECT_EQ(source.get(), held);
    }
    EXPECT_FALSE(std::filesystem::exists(program.exportPath("gone.res")));
    EXPECT_THROW(saveContainer("/no/such.res", program.folders(), table, source), NoSourceFile);
}

TEST_F(SaveCommand, TheHeldSourceIsNeverTheOutput) {
    // Chosen inside the export folder: the output name is the source itself.
    const std::string original = textContainer({"keep me"});
    const std::string path = open(program.put("dat/gametext.res", original));
    const InputFile* held = source.get();
    EXPECT_EQ(save(path), "!Cannot create file \"" + path + "\". " + reasonOf(kBusy));
    EXPECT_EQ(readFile(path), original);
    EXPECT_EQ(source.get(), held);
    EXPECT_EQ(textsOf(table), std::vector<std::string>{"keep me"});

    // The same file under another name is refused too.
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses to rename a file that an open handle holds";
#endif
    const std::string link = (program.root() / "linktext.res").string();
    std::filesystem::create_hard_link(path, link);
    std::filesystem::rename(path, program.exportPath("linktext.res"));
    EXPECT_EQ(save(link), "!Cannot create file \"" + program.exportPath("linktext.res").string() +
                              "\". " + reasonOf(kBusy));
    EXPECT_EQ(readFile(link), original);
}

TEST_F(SaveCommand, ASymbolicLinkAsOutputIsReplacedNotWrittenThrough) {
#ifdef _WIN32
    GTEST_SKIP() << "MinGW's std::filesystem cannot make symbolic links";
#endif
    const std::string original = textContainer({"keep me"});
    const std::string path = open(program.put("gametext.res", original));
    // The output name links to the held container, then to a file elsewhere.
    for (const std::string& target : {path, program.put("other.res", "other")}) {
        SCOPED_TRACE(target);
        const auto output = program.exportPath("gametext.res");
        std::filesystem::remove(output);
        std::filesystem::create_symlink(target, output);
        table.rows[0].text = "new";
        EXPECT_EQ(save(path), output.string());
        EXPECT_FALSE(std::filesystem::is_symlink(output));
        EXPECT_EQ(readFile(output), textContainer({"new"}) + '\0');
        EXPECT_EQ(readFile(path), original);
    }
    EXPECT_EQ(readFile(program.root() / "other.res"), "other");
}

// An output name that shares its file with other names (hard links) gets a new file: the other
// names, palette.bin or the container itself among them, keep their bytes.
TEST_F(SaveCommand, AHardLinkedOutputIsReplacedNotWrittenThrough) {
    const std::string original = textContainer({"keep me"});
    const std::string path = open(program.put("gametext.res", original));
    const auto output = program.exportPath("gametext.res");
    const std::string palette = (program.root() / "palette.bin").string();
    for (const std::string& linkedTo : {palette, program.put("other.res", "other")}) {
        SCOPED_TRACE(linkedTo);
        const std::string before = readFile(linkedTo);
        std::filesystem::remove(output);
        std::filesystem::create_hard_link(linkedTo, output);
        table.rows[0].text = "new";
        table.textsTerminated = false;
        EXPECT_EQ(save(path), output.string());
        EXPECT_EQ(readFile(output), textContainer({"new"}) + '\0');
        EXPECT_EQ(readFile(linkedTo), before);
        EXPECT_EQ(std::filesystem::hard_link_count(linkedTo), 1u);
    }
    EXPECT_EQ(readFile(path), original);
}

// Another program rewrote the source after the Open. The header Save copies must be the one
// the rows were listed from, or the output mixes two containers: refused before anything is
// written, naming the file. Other changes (the items, bytes after them) do not matter: the
// texts come from the Open.
TEST_F(SaveCommand, ASourceRewrittenSinceTheOpenIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses to rewrite a file that an open handle holds: the held "
                    "source cannot change while it is held";
#endif
    const std::vector<std::string> texts = {"Hello", "World"};
    const std::string original = textContainer(texts);
    const std::string refused = "has changed since it was opened";
    const struct {
        const char* what;
        std::string rewritten;
        bool saved;
    } cases[] = {
        {"other entries", textContainer({"Hi", "Everyone"}), false},
        {"another data start", textContainer({"Hello", "World", "again"}), false},
        {"another type code", textContainer(texts, 7), false},
        {"cut inside the offset table", original.substr(0, 14), false},
        {"other item bytes", textContainer({"Jelly", "Wyrld"}), true},
        {"bytes added at the end", original + "more", true},
    };
    const std::string path = program.put("gametext.res", original);
    const std::string output = program.exportPath("gametext.res").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, original);
        open(path);
        table.rows[0].text = "Hi";
        const auto listed = numbersOf(table);
        writeFile(output, "earlier output");
        writeFile(path, c.rewritten);  // in place: the held source sees the new bytes

        const std::string result = save(path);
        if (c.saved) {
            EXPECT_EQ(result, output);
            EXPECT_EQ(readFile(output), textContainer({"Hi", "World"}) + '\0');
            continue;
        }
        EXPECT_EQ(result, "!File \"" + path + "\"" + " " + refused +
                              ": its header or offset table is not the one listed. Open it "
                              "again before saving");
        EXPECT_EQ(readFile(output), "earlier output");
        EXPECT_EQ(numbersOf(table), listed);
        EXPECT_EQ(textsOf(table), (std::vector<std::string>{"Hi", "World"}));
        EXPECT_FALSE(table.textsTerminated);
        EXPECT_EQ(readFile(path), c.rewritten);
    }
}

TEST_F(SaveCommand, FailuresBeforeTheRelayoutLeaveTheTableAsItWas) {
    const std::string original = textContainer({"abc", "de"});
    const std::string path = open(program.put("gametext.res", original));
    const std::string output = program.exportPath("gametext.res").string();
    const auto before = numbersOf(table);

    // The export folder is gone: a program folder without one. (Taking the folder away by
    // renaming it is not certain to succeed on Windows while the system still looks into it.)
    const std::filesystem::path bare = program.root() / "bare";
    std::filesystem::create_directory(bare);
    const ProgramFolders noExportFolder = ProgramFolders::at(bare.string());
    EXPECT_EQ(saveTo(noExportFolder, path), "!Cannot create file \"" + noExportFolder.exportFolder +
                                                "gametext.res\". " + reasonOf(kNoSuchFolder));
    EXPECT_FALSE(std::filesystem::exists(bare / "dat"));

    // The source cannot be opened again: no output appears.
    InputFile* held = source.get();
    FaultyFileSystem cannotOpen;
    cannotOpen.failNth(FaultyFileSystem::Op::Open, 1, kPermissionDenied);
    EXPECT_EQ(save(path, cannotOpen), "!Cannot open file \"" + path + "\". " + reasonOf(kPermissionDenied));
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(source.get(), held);

    // The source shrank below 10 bytes: an earlier output stays as it was.
    writeFile(output, "earlier output");
    source.reset();
    writeFile(path, original.substr(0, 8));
    EXPECT_EQ(save(path), "!Stream read error");
    EXPECT_EQ(readFile(output), "earlier output");
    EXPECT_EQ(source->path(), path);

    EXPECT_EQ(numbersOf(table), before);
    EXPECT_EQ(textsOf(table), (std::vector<std::string>{"abc", "de"}));
    EXPECT_FALSE(table.textsTerminated);
}

// The header fields go out whole or not at all: a source cut inside one keeps in the output
// only the fields before it.
TEST(SaveHeaderFields, ASourceCutShortKeepsTheWholeFieldsBeforeTheCut) {
    const std::string header = containerBytes(0x0201, 14, {7}, "");  // 10 bytes
    const struct {
        std::size_t sourceLength;
        std::size_t copied;
    } cases[] = {{0, 0}, {1, 0}, {2, 2}, {5, 2}, {6, 6}, {9, 6}, {10, 10}, {14, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sourceLength);
        MemoryFileSystem fs;
        fs.put("/source.res", (header + "more").substr(0, c.sourceLength));
        const auto source = fs.openRead("/source.res");
        bool failed = false;
        {
            const auto output = fs.create("/output.res");
            try {
                copyHeaderFields(*source, *output);
            } catch (const ResError& error) {
                EXPECT_STREQ(error.what(), kStreamReadError);
                failed = true;
            }
        }
        EXPECT_EQ(failed, c.copied < 10);
        EXPECT_EQ(fs.contents("/output.res"), header.substr(0, c.copied));
    }
}

TEST_F(SaveCommand, AFullDiskKeepsTheNewLayoutAndARetryAddsNoSecondZero) {
    const std::string original = textContainer({"Hello", "World"});
    const std::string path = open(program.put("gametext.res", original));
    table.rows[0].text = "Hi";
    const std::string output = program.exportPath("gametext.res").string();
    const std::string expected = textContainer({"Hi", "World"}) + '\0';

    // Full inside the header copy: the table is untouched, and no output appears.
    FaultyFileSystem headerFull;
    headerFull.limitDiskSpace(4);
    EXPECT_EQ(save(path, headerFull), "!Stream write error");
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_EQ(textsOf(table), (std::vector<std::string>{"Hi", "World"}));
    EXPECT_FALSE(table.textsTerminated);

    // Full later: the table shows the new layout and every text ends in its zero byte,
    // however often the Save is retried; the output of an earlier Save stays whole.
    writeFile(output, "earlier output");
    for (const std::int64_t space : {std::int64_t{12}, std::int64_t{20}, std::int64_t{12}}) {
        SCOPED_TRACE(space);
        FaultyFileSystem fullDisk;
        fullDisk.limitDiskSpace(space);
        const int descriptors = openDescriptorCount();
        EXPECT_EQ(save(path, fullDisk), "!Stream write error");
        EXPECT_EQ(openDescriptorCount(), descriptors);
        EXPECT_EQ(readFile(output), "earlier output");
        EXPECT_EQ(textsOf(table), (std::vector<std::string>{std::string("Hi\0", 3), std::string("World\0", 6)}));
        EXPECT_EQ(numbersOf(table), (std::vector<RowNumbers>{{0, 18, 18, 3}, {1, 3, 21, 6}}));
    }
    EXPECT_EQ(save(path), output);
    EXPECT_EQ(readFile(output), expected);
    EXPECT_EQ(readFile(path), original);
}

}  // namespace
}  // namespace zarn::test
