/*
 * Checks that exportItem copies one item of a container into a file of the export folder, and what
 * that folder holds after success or failure. Each test calls exportOne, which writes the
 * container bytes to disk, reopens them through the given file system and turns a ResError into a
 * string to compare. The tests then read the export file back, since a failed export can still
 * leave part of the item behind. Pictures take a second step, the palette appended after the item,
 * so they can fail later than texts do.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "ResError.h"
#include "SystemErrors.h"

namespace zarn::test {
namespace {

// GoogleTest builds a new fixture for each test, so nothing carries over between tests. Cases
// looped inside one test do share the folder and see the files of the cases before them.
class ItemExport : public ::testing::Test {
protected:
    // Exports one item of `container` (written as a file) and returns the error ("" if none).
    std::string exportOne(const std::string& container, std::int32_t index, std::int32_t position,
                          std::int32_t size, ContainerKind kind,
                          FileSystem& fs = systemFileSystem()) {
        // Opened outside the try block: a source that cannot be opened ends the test with an
        // exception instead of passing for an export error. The handle closes when this method
        // returns.
        const auto source = fs.openRead(program.put("source.res", container));
        try {
            exportItem(index, position, size, kind, *source, program.folders(), fs);
            return "";
        } catch (const ResError& error) {
            return error.what();
        }
    }

    ProgramFolder program;
};

TEST_F(ItemExport, TextItemsAreCopiedWithTheirZeroByte) {
    // The explicit length 10 is needed because the literal holds a zero byte, at which a plain
    // conversion would stop. Position 2 and size 6 select "Hello" and its zero byte, leaving out
    // the "xx" and "yy" around them.
    const std::string bytes = std::string("xxHello\0yy", 10);
    EXPECT_EQ(exportOne(bytes, 0, 2, 6, ContainerKind::Text), "");
    EXPECT_EQ(readFile(program.exportPath("0000.txt")), std::string("Hello\0", 6));

    EXPECT_EQ(exportOne(bytes, 7, 2, 0, ContainerKind::Text), "");
    EXPECT_EQ(readFile(program.exportPath("0007.txt")), "");  // Size 0: an empty file
}

// Four digits is a minimum width: 7 is padded to "0007", while 12345 keeps all five digits.
TEST_F(ItemExport, FileNamesHaveAtLeastFourDigits) {
    const struct {
        std::int32_t index;
        const char* name;
    } cases[] = {{0, "0000.txt"}, {7, "0007.txt"}, {12, "0012.txt"}, {9999, "9999.txt"},
                 {10000, "10000.txt"}, {12345, "12345.txt"}};
    for (const auto& c : cases) {
        EXPECT_EQ(exportOne("abc", c.index, 0, 2, ContainerKind::Text), "");
        EXPECT_EQ(readFile(program.exportPath(c.name)), "ab") << c.name;
    }
}

TEST_F(ItemExport, ImagesGetThePaletteAppended) {
    // The item starts at byte 3, after "hdr", so a copy that ignored the position would show. The
    // palette accounts for the other 769 of the 1769 bytes expected.
    const std::string item(1000, '\x5A');
    EXPECT_EQ(exportOne("hdr" + item, 3, 3, 1000, ContainerKind::Image), "");
    const std::string pcx = readFile(program.exportPath("0003.pcx"));
    EXPECT_EQ(pcx.size(), 1769u);
    EXPECT_EQ(pcx, item + program.palette());
}

// A file of the same name is replaced: afterwards it holds the new bytes and nothing of the old.
TEST_F(ItemExport, ReplacedFilesHoldOnlyTheNewBytes) {
    const std::string bytes = "hdr" + std::string(5000, 'n');
    const struct {
        const char* what;
        std::string old;
        std::int32_t size;
        ContainerKind kind;
        const char* name;
    } cases[] = {
        {"longer old text", std::string(9000, 'o'), 40, ContainerKind::Text, "0003.txt"},
        {"shorter old text", "old", 40, ContainerKind::Text, "0003.txt"},
        {"old text of the same size", std::string(40, 'o'), 40, ContainerKind::Text, "0003.txt"},
        {"old text, empty item", "old", 0, ContainerKind::Text, "0003.txt"},
        {"longer old picture", std::string(9000, 'o'), 100, ContainerKind::Image, "0003.pcx"},
        {"shorter old picture", "old", 4000, ContainerKind::Image, "0003.pcx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old file is written anew for each case, because several cases share a name and would
        // otherwise find the previous export there.
        writeFile(program.exportPath(c.name), c.old);
        EXPECT_EQ(exportOne(bytes, 3, 3, c.size, c.kind), "");
        // The expected bytes are cut from the container at the exported position. For size 0 this
        // is an empty string, so the old text must be gone too.
        const std::string item = bytes.substr(3, static_cast<std::size_t>(c.size));
        EXPECT_EQ(readFile(program.exportPath(c.name)),
                  c.kind == ContainerKind::Image ? item + program.palette() : item);
    }
}

// An image of size 1 or less is skipped without an error and before its file is touched. Texts
// differ: size 0 gives an empty file and a negative size is an error.
TEST_F(ItemExport, TinyImagesGiveNoFileAndLeaveAnOldOneAlone) {
    writeFile(program.exportPath("0001.pcx"), "old picture");
    for (const std::int32_t size : {1, 0, -5}) {
        EXPECT_EQ(exportOne("abc", 1, 0, size, ContainerKind::Image), "") << size;
        EXPECT_EQ(readFile(program.exportPath("0001.pcx")), "old picture");
        EXPECT_FALSE(std::filesystem::exists(program.exportPath("0002.pcx")));
    }
}

// An item that runs past the end leaves only the whole blocks read before the short one.
TEST_F(ItemExport, ShortItemsKeepOnlyTheWholeBlocksReadBeforeTheEnd) {
    // The export is expected to move this many bytes at a time, so the cases sit just around its
    // multiples.
    constexpr std::int32_t block = 61440;
    struct Case {
        std::int32_t available;  // bytes of the item that the file holds
        std::int32_t size;       // bytes the item claims
        std::size_t kept;        // bytes in the export file afterwards
    };
    // With 61441 bytes available and 61442 claimed, the first block is written whole. The second
    // asks for 2 bytes, gets 1 and is dropped, so 61440 bytes stay.
    const Case cases[] = {
        {999, 1000, 0},
        {block - 1, block, 0},
        {block, block + 1, block},  // the first block is whole, the second falls short
        {block + 1, block + 2, block},
        {2 * block - 1, 2 * block, block},
        {2 * block, 2 * block + 7, 2 * block},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string bytes(static_cast<std::size_t>(c.available), '\0');
        // Neighbouring bytes differ and the pattern repeats only every 256 bytes, so a copy
        // shifted by less than that would not match.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
        EXPECT_EQ(exportOne(bytes, 4, 0, c.size, ContainerKind::Text), "Stream read error");
        EXPECT_EQ(readFile(program.exportPath("0004.txt")), bytes.substr(0, c.kept));
    }
    // On the other side of the boundary the same sizes export whole.
    const std::string exact(2 * block + 7, 'q');
    // A last block of 7 bytes is no error as long as all 7 can be read; the palette follows
    // directly after it.
    EXPECT_EQ(exportOne(exact, 5, 0, 2 * block + 7, ContainerKind::Image), "");
    EXPECT_EQ(readFile(program.exportPath("0005.pcx")), exact + program.palette());
}

// The export file is created before the item is read, so the old content is lost even when not one
// byte can be read. A failed image gets no palette either.
TEST_F(ItemExport, UnreadableItemsLeaveAnEmptyFile) {
    struct Case {
        const char* what;
        std::int32_t position, size;
        ContainerKind kind;
        const char* name;
    };
    const Case cases[] = {
        {"negative text size", 0, -3, ContainerKind::Text, "0006.txt"},
        {"position before the start", -2, 4, ContainerKind::Text, "0006.txt"},
        {"image before the start", -2, 4, ContainerKind::Image, "0006.pcx"},
        {"position past the end", 50, 2, ContainerKind::Text, "0006.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(program.exportPath(c.name), "stale");
        EXPECT_EQ(exportOne("abcdefgh", 6, c.position, c.size, c.kind), "Stream read error");
        EXPECT_EQ(readFile(program.exportPath(c.name)), "");
    }
}

TEST_F(ItemExport, FileFailuresGiveTheSystemsMessage) {
    // No export folder.
    std::filesystem::remove(program.root() / "dat");
    // Both failures below happen when the export file is created, so they share this path in their
    // messages.
    const std::string target = program.exportPath("0000.txt").string();
    EXPECT_EQ(exportOne("abc", 0, 0, 2, ContainerKind::Text),
              "Cannot create file \"" + target + "\". " + reasonOf(kNoSuchFolder));
    std::filesystem::create_directory(program.root() / "dat");

    // A folder in the way of the export file.
    std::filesystem::create_directory(program.exportPath("0000.txt"));
    EXPECT_EQ(exportOne("abc", 0, 0, 2, ContainerKind::Text),
              "Cannot create file \"" + target + "\". " + reasonOf(kIsAFolder));

    // No palette: the picture keeps its bytes.
    std::filesystem::remove(program.root() / "palette.bin");
    const std::string palette = (program.root() / "palette.bin").string();
    EXPECT_EQ(exportOne("abcdef", 1, 1, 4, ContainerKind::Image),
              "Cannot open file \"" + palette + "\". " + reasonOf(kNoSuchFile));
    // The item is written before the palette is opened, so bytes 1 to 4 of "abcdef" are already in
    // the file when the export fails.
    EXPECT_EQ(readFile(program.exportPath("0001.pcx")), "bcde");
}

// A symbolic link in the export folder is replaced by the export file, as any file of its name
// is; what it points to (elsewhere, the container itself, or nothing) is never written.
TEST_F(ItemExport, SymbolicLinksAreReplacedNeverWrittenThrough) {
#ifdef _WIN32
    GTEST_SKIP() << "MinGW's std::filesystem cannot make symbolic links";
#endif
    const std::string outside = program.put("outside.txt", "not yours");
    // The container must exist before a link to it is made. exportOne later writes the same bytes
    // to the same path, so the comparison at the end of each case still holds.
    const std::string container = program.put("source.res", "abcdef");
    const struct {
        const char* what;
        std::string pointsTo;
    } cases[] = {
        {"link to a file outside the folder", outside},
        {"link to the container being read", container},
        {"link to a file that does not exist", (program.root() / "missing.txt").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto link = program.exportPath("0000.txt");
        // This removes the link or the export left by the previous case, not what a link points
        // to. Making a link fails while the name is taken.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(c.pointsTo, link);
        EXPECT_EQ(exportOne("abcdef", 0, 1, 3, ContainerKind::Text), "");
        // Reading follows links, so the content alone would not prove that the link was replaced.
        EXPECT_FALSE(std::filesystem::is_symlink(link));
        EXPECT_EQ(readFile(link), "bcd");
        EXPECT_EQ(readFile(outside), "not yours");
        EXPECT_EQ(readFile(container), "abcdef");
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(std::filesystem::exists(program.root() / "missing.txt"));
    }
}

// A file of the export folder that has other names (hard links, as an unpacked archive can
// carry) is replaced by a new file; the other names, palette.bin among them, keep their bytes.
TEST_F(ItemExport, HardLinkedFilesAreReplacedNeverWrittenThrough) {
    const std::string palette = (program.root() / "palette.bin").string();
    const std::string outside = program.put("outside.txt", "not yours");
    const struct {
        const char* what;
        std::string linkedTo;
        ContainerKind kind;
        std::string expected;  // the export file afterwards
    } cases[] = {
        {"image export linked to palette.bin", palette, ContainerKind::Image,
         "bcde" + program.palette()},
        {"text export linked to a file elsewhere", outside, ContainerKind::Text, "bcde"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto exported = program.exportPath(exportFileName(1, c.kind));
        std::filesystem::remove(exported);
        // Both names now stand for one file, so emptying or writing the export in place would
        // change the other name too. In the first case that would damage the palette before it is
        // appended.
        std::filesystem::create_hard_link(c.linkedTo, exported);
        const std::string before = readFile(c.linkedTo);
        EXPECT_EQ(exportOne("abcdef", 1, 1, 4, c.kind), "");
        EXPECT_EQ(readFile(exported), c.expected);
        EXPECT_EQ(readFile(c.linkedTo), before);
        // The count was at least 2 after linking. A count of 1 on both sides shows that the export
        // is a separate file.
        EXPECT_EQ(std::filesystem::hard_link_count(c.linkedTo), 1u);
        EXPECT_EQ(std::filesystem::hard_link_count(exported), 1u);
    }
    EXPECT_EQ(readFile(palette), program.palette());
}

TEST_F(ItemExport, InjectedFaultsCloseEveryFile) {
    struct Case {
        const char* what;
        FaultyFileSystem::Op op;
        int nth;
        bool ioError;
        std::string message;
        std::string left;  // what the export file holds afterwards
    };
    const std::string item = "0123456789";
    // The numbers follow the order of calls in one image export. Open 1 is the container and open
    // 2 the palette; read 1 and write 1 move the item, read 2 and write 2 the palette. A failed
    // write leaves the first half of its bytes: 5 of the 10 item bytes, or the whole item and 384
    // of the 769 palette bytes.
    const Case cases[] = {
        {"disk full on the item", FaultyFileSystem::Op::Write, 1, false, "Stream write error", "01234"},
        {"disk full on the palette", FaultyFileSystem::Op::Write, 2, false, "Stream write error",
         item + program.palette().substr(0, program.palette().size() / 2)},
        {"short read of the item", FaultyFileSystem::Op::Read, 1, false, "Stream read error", ""},
        {"read error in the palette", FaultyFileSystem::Op::Read, 2, true, "Stream read error", item},
        {"palette cannot be opened", FaultyFileSystem::Op::Open, 2, false,
         "Cannot open file \"" + (program.root() / "palette.bin").string() + "\". " + reasonOf(kPermissionDenied), item},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyFileSystem fs;
        fs.failNth(c.op, c.nth, kPermissionDenied, c.ioError);
        // Counted before exportOne opens anything. The equal count afterwards covers the source,
        // the export file and the palette, whichever of them were open when the fault struck.
        const int descriptors = openDescriptorCount();
        EXPECT_EQ(exportOne(item, 2, 0, 10, ContainerKind::Image, fs), c.message);
        EXPECT_EQ(openDescriptorCount(), descriptors);
        // All cases write the same file, so the leftovers of one case must also be gone after the
        // next.
        EXPECT_EQ(readFile(program.exportPath("0002.pcx")), c.left);
    }
}

}  // namespace
}  // namespace zarn::test
