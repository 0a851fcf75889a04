// restext pack: an image container rebuilt from the numbered .pcx files that extract writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

#include "Commands.h"
#include "Fixtures.h"
#include "PcxFixtures.h"
#include "ResFormat.h"
#include "TestSupport.h"

namespace zarn {
namespace {

using test::filesIn;
using test::readFile;
using test::runCommand;
using test::TempDir;
using test::writeFile;

// Checks that an image container unpacked into numbered files and packed again comes back
// unchanged, and that unusable input is turned down without leaving anything on disk. The usual
// path: a container is built in memory, written to the scratch folder and extracted by the real
// restext executable; then the folder or the command line is altered, and pack's exit status,
// messages and output bytes are compared with what was built. The fixture holds the paths the
// tests share. Extract has to come before pack wherever pictures are wanted, because pack reads
// what extract left in the folder.
std::string imageItem(int width, int height, int seed) {
    std::vector<std::uint8_t> indices(std::size_t(width) * height);
    // Runs of five equal indices, counted over the whole picture and not per row. A 4 by 4 picture
    // with seed 1 holds five 1s, five 2s, five 3s and a single 4, so pixel (0, 0) always has the
    // seed as its index (modulo 256). Tests that damage one palette entry rely on this to know
    // which colour is in use.
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>((i / 5 + seed) % 256);
    return test::pcxItem(width, height, indices);
}

// Members are initialised in the order they are declared, and the four paths are computed from
// dir, so dir has to stay first. The names matter too: restext takes a container for a text
// container when its file name contains "text", and neither gamepic.res nor modpic.res does.
class PackTest : public testing::Test {
protected:
    void SetUp() override {
        // extract does not create its target folder, so it has to exist before the first run.
        std::filesystem::create_directory(dir.path() / "dat");
        writeFile(palette, test::colourfulPalette(3));
    }

    // The arguments are joined to the command without quoting, so a path with a space in it would
    // arrive as two arguments. The C locale keeps messages independent of the machine's language
    // settings.
    test::CommandResult restext(const std::string& arguments) {
        return runCommand(std::string("env LC_ALL=C LANG=C ") + RESTEXT_PATH + " " + arguments);
    }
    // Returns nothing because ASSERT_EQ can only be used in a void function. A failed assertion
    // leaves this helper, not the test that called it, and marks the test as failed.
    void extract(const std::string& container) {
        const auto run =
            restext("extract " + container + " -d " + folder + " --palette " + palette);
        ASSERT_EQ(run.status, 0) << run.errors;
    }
    // Hands back the result without judging it, unlike extract, since many tests expect pack to
    // refuse.
    test::CommandResult pack(const std::string& container, const std::string& target) {
        return restext("pack " + container + " " + folder + " -o " + target + " --palette " +
                       palette);
    }

    TempDir dir;
    const std::string palette = dir / "palette.bin";
    const std::string folder = dir / "dat";
    const std::string source = dir / "gamepic.res";
    const std::string output = dir / "modpic.res";
};

TEST_F(PackTest, UnchangedFolderGivesBackTheSourceByteForByte) {
    // The cases cover what a rebuild could lose: one-byte and empty items that get no file, bytes
    // behind the last item, an offset table with its end entry alone, and items whose bytes are no
    // picture at all. The tail is built with an explicit length of 5 because its final zero byte
    // would otherwise end the string early.
    const struct {
        const char* what;
        std::string container;
    } cases[] = {
        {"images and items without a file",
         test::imageContainer({imageItem(5, 3, 0), "Q", "", imageItem(17, 4, 9), imageItem(1, 1, 2)})},
        {"bytes after the last item",
         test::imageContainer({imageItem(4, 4, 1), "Z"}, std::string("tail\0", 5))},
        {"one item", test::imageContainer({imageItem(2, 7, 4)})},
        {"no item", test::containerBytes(2, 10, {0}, "")},
        {"an item that is not an image", test::imageContainer({std::string(300, '\x33'), "\x01"})},
    };
    for (const auto& c : cases) {
        // The cases have different numbers of items, so a file left from a longer container would
        // still be there for the next, shorter one. The folder is made again at once because
        // extract needs it.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        writeFile(source, c.container);
        extract(source);
        const auto run = pack(source, output);
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.errors;
        // The whole file is compared, so header, offsets and trailing bytes count as much as the
        // pictures.
        EXPECT_EQ(readFile(output), c.container) << c.what;
    }
}

TEST_F(PackTest, ImageResavedByAnImageEditorReplacesItsItem) {
    // Item 3 is the one to be edited. It has an ordinary picture at either end of the container
    // and items without a file in between, so a change of its length moves the start of item 4 and
    // leaves the starts of items 0 to 3 alone.
    const std::vector<std::string> items = {imageItem(6, 5, 0), "Q", "", imageItem(17, 9, 40),
                                            imageItem(3, 3, 7)};
    const std::string original = test::imageContainer(items);
    writeFile(source, original);
    extract(source);
    // ImageMagick re-encodes item 3 mirrored, keeping the palette.
    const std::string edited = folder + "/0003.pcx";
    // The mirrored picture is written over the file it was read from, as an editor's Save would
    // do. The -flop option swaps left and right, which changes the indices and not the colours.
    ASSERT_EQ(runCommand(std::string(ZARN_CONVERT) + " " + edited + " -flop " + edited).status, 0);
    const std::string editedFile = readFile(edited);
    // Inside the container a picture has no palette. The last 769 bytes of the file are the marker
    // byte 0x0C and 256 colours of 3 bytes (1 + 768), so what stands before them is what pack
    // should store.
    const std::string newItem = editedFile.substr(0, editedFile.size() - 769);
    // If the edit had left the item's bytes alone, the comparisons below would pass without a
    // replacement ever happening, so the test stops here in that case.
    ASSERT_NE(newItem, items[3]);

    const auto run = pack(source, output);
    ASSERT_EQ(run.status, 0) << run.errors;
    // Five items, one of them edited. Items 0 and 4 have files too, but these still match the
    // container, so they count as kept together with the two items that have no file: 1 replaced,
    // 4 kept.
    EXPECT_NE(run.output.find(": 1 image replaced from " + folder + ", 4 items kept"),
              std::string::npos)
        << run.output;

    // Header and offset table: the source's first ten bytes, then each item's new relative
    // start and the end entry; the items back to back from 10 + 4N; the one-byte and empty
    // items unchanged.
    std::vector<std::string> expected = items;
    expected[3] = newItem;
    const std::string packed = readFile(output);
    // These ten bytes are the two-byte first field, the data start and the first relative offset,
    // which is 0. The data start depends on the number of items alone, so a longer or shorter item
    // 3 must not change them.
    EXPECT_EQ(packed.substr(0, 10), original.substr(0, 10));
    EXPECT_EQ(packed, test::imageContainer(expected));

    // Extracted again, the rebuilt container gives back the edited files.
    std::filesystem::remove_all(folder);
    // Starting from an empty folder makes sure that the file read below was written from the
    // rebuilt container and is not the edited one still lying there.
    std::filesystem::create_directory(folder);
    extract(output);
    // Holds because the edit kept the palette: extract appends the palette file's 769 bytes, which
    // are the same ones that were cut off above to get the item.
    EXPECT_EQ(readFile(edited), editedFile);
}

TEST_F(PackTest, RefusalsNameTheFileAndWriteNothing) {
    const std::string original =
        test::imageContainer({imageItem(6, 5, 0), "Q", imageItem(4, 4, 1), imageItem(8, 2, 2)});
    // Each change runs on a freshly extracted folder and damages one thing, so the expected reason
    // can have one cause. The lambdas capture by reference and are called while the fixture's
    // members are alive.
    const struct {
        const char* what;
        std::function<void()> change;
        // Part of the message to look for. Where the rest depends on values the test does not
        // spell out, such as the colour's digits, the text stops before them.
        std::string reason;
    } cases[] = {
        {"a colour the palette lacks",
         [&] {
             // Another palette, whose colour of index 1 (pixel (0, 0)) the game's lacks.
             std::string file = readFile(folder + "/0002.pcx");
             // The last 768 bytes are the colours, three to an entry, so an offset of 3 is the red
             // value of entry 1. Item 2 was made with seed 1 and uses that entry for its first
             // five pixels. Flipping one bit guarantees a different value whatever stood there.
             file[file.size() - 768 + 3] ^= 0x40;
             writeFile(folder + "/0002.pcx", file);
         },
         folder + "/0002.pcx: 8-bit PCX: colour #"},
        {"no palette", [&] { writeFile(folder + "/0002.pcx", imageItem(4, 4, 1)); },
         folder + "/0002.pcx: 8-bit PCX: no 256-colour palette at the end"},
        {"missing file", [&] { std::filesystem::remove(folder + "/0003.pcx"); },
         folder + "/0003.pcx is missing: item 3 is an image of"},
        {"not an image",
         [&] {
             // Ends in a valid palette block on purpose: a check of the file's tail alone would
             // accept it, so the refusal has to come from the signature at the start.
             writeFile(folder + "/0000.pcx",
                       "GIF89a" + std::string(200, '\0') + test::colourfulPalette(3));
         },
         folder + "/0000.pcx: GIF: "},
        {"output is the source", [&] {}, "It is the input file"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        writeFile(source, original);
        extract(source);
        c.change();
        // Taken after the change, so that a file removed by the case itself is not counted as a
        // difference, and before pack runs, so that anything pack leaves behind is.
        const std::set<std::string> before = filesIn(dir.path());
        // The last case differs from the others in the command line and not in the folder. The
        // name is turned into a std::string first because comparing two char pointers would
        // compare addresses.
        const std::string target = std::string(c.what) == "output is the source" ? source : output;
        const auto run = pack(source, target);
        // Status 1 stands for input that was refused; a wrong command line gives 2, as a later
        // test shows.
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << c.what << ": " << run.errors;
        EXPECT_EQ(filesIn(dir.path()), before) << c.what << ": no output, no temporary file";
        // The list of files holds names alone, so overwriting the source in place would not show
        // up there. Its bytes are compared separately.
        EXPECT_EQ(readFile(source), original) << c.what;
    }

    // Two bad files at once are both named.
    std::filesystem::remove(folder + "/0000.pcx");
    // The loop's last case changed nothing in the folder, so it is still a complete extraction and
    // these two missing files are the only problems left for pack to find.
    std::filesystem::remove(folder + "/0002.pcx");
    const auto run = pack(source, output);
    EXPECT_NE(run.errors.find("0000.pcx is missing"), std::string::npos) << run.errors;
    // Finding the second name as well shows that pack goes on checking after the first problem, so
    // that a user can correct them all in one go.
    EXPECT_NE(run.errors.find("0002.pcx is missing"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("nothing written"), std::string::npos) << run.errors;
}

// The folder is empty and the palette valid here. What is wrong is the container itself, so no
// extraction comes first.
TEST_F(PackTest, ContainersItCannotRebuildAreRefused) {
    const struct {
        const char* what;
        // The name is part of the case, because it decides whether the bytes are taken for a text
        // or an image container: the first case is refused for being called gametext.res.
        std::string name;
        // A container of N items has a header of 10 + 4N bytes: 14 for one item, 18 for two. A
        // data start of 16 fits no whole N. A start of 30 announces five items and six offsets, of
        // which two are given. The offsets 0, 5, 2 make item 1 run from 5 to 2, a size of -3.
        std::string container;
        const char* reason;
    } cases[] = {
        {"text container", "gametext.res", test::imageContainer({"Hello"}), "not an image container"},
        {"data start beyond the header", "gamepic.res",
         test::containerBytes(2, 16, {0, 5}, "--abcde"), "is not the header's length"},
        {"header cut short", "gamepic.res", std::string("\x02\x00\x0e\x00", 4),
         "Stream read error"},
        {"offset table cut short", "gamepic.res", test::containerBytes(2, 30, {0, 5}, ""),
         "Stream read error"},
        {"item past the end", "gamepic.res", test::containerBytes(2, 14, {0, 500}, "abc"),
         "Stream read error"},
        {"negative size", "gamepic.res", test::containerBytes(2, 18, {0, 5, 2}, "abcde"),
         "item 1 has a negative size"},
    };
    for (const auto& c : cases) {
        const std::string path = dir / c.name;
        writeFile(path, c.container);
        const auto run = pack(path, output);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << c.what << ": " << run.errors;
        // The output never existed in this test, so its absence after each run is enough to prove
        // that nothing was written.
        EXPECT_FALSE(std::filesystem::exists(output)) << c.what;
    }
    // In turn: folder and output missing, output missing, folder missing, one operand too many,
    // and an option that pack does not take. None of the named files exists, and status 2 instead
    // of 1 shows that the arguments are judged before a file is opened.
    for (const char* line : {"pack x.res", "pack x.res dat", "pack x.res -o out.res",
                             "pack x.res dat extra -o out.res", "pack x.res dat -o o.res -d d"}) {
        const auto run = restext(line);
        EXPECT_EQ(run.status, 2) << line;
    }
}

// Every file below `root` (links as the text they point to) with its bytes.
std::map<std::string, std::string> everythingIn(const std::filesystem::path& root) {
    // Unlike filesIn, which gives names, this records contents as well, so two snapshots also
    // differ when a file was rewritten under the same name.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).string();
        // Links have to be asked about first: is_regular_file follows a link, so a link to a file
        // would otherwise be recorded as the bytes of its target.
        if (entry.is_symlink())
            files[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            files[name] = readFile(entry.path().string());
        else
            files[name] = "(folder)";
    }
    return files;
}

// pack's and extract's outputs are never their inputs: the container, the palette, a file read
// from the folder, under their own names, through a symbolic link or a hard link.
TEST_F(PackTest, OutputsThatAreInputsAreRefusedBeforeAnythingIsWritten) {
    namespace fs = std::filesystem;
    const std::string original =
        test::imageContainer({imageItem(6, 5, 0), "Q", imageItem(4, 4, 1), imageItem(8, 2, 2)});
    const struct {
        const char* what;
        std::function<std::string()> arrange;  // returns the command line
        // Always the path of the input as the command line or the folder names it, never the link
        // that led to it.
        std::string input;                     // the input named in the message
    } cases[] = {
        {"pack onto its palette", [&] { return "pack " + source + " " + folder + " -o " + palette +
                                               " --palette " + palette; },
         palette},
        {"pack onto a file of its folder",
         [&] { return "pack " + source + " " + folder + " -o " + folder + "/0002.pcx --palette " +
                      palette; },
         folder + "/0002.pcx"},
        {"pack onto a hard link of a file of its folder",
         [&] {
             // Two directory entries for one file. The paths have nothing in common, so the
             // overlap can be found only by asking the file system whether both are the same file.
             fs::create_hard_link(folder + "/0003.pcx", dir / "hard.res");
             return "pack " + source + " " + folder + " -o " + (dir / "hard.res") +
                    " --palette " + palette;
         },
         folder + "/0003.pcx"},
        {"pack onto a symbolic link to its palette",
         [&] {
             // Writing to the link's name would reach the palette, so the link has to be followed
             // before output and input are compared.
             fs::create_symlink(palette, dir / "link.res");
             return "pack " + source + " " + folder + " -o " + (dir / "link.res") +
                    " --palette " + palette;
         },
         palette},
        {"extract with the palette as one of its numbered files",
         [&] {
             // The copy is a valid palette that sits exactly where extract would put item 2. It is
             // read as the palette and would then be overwritten with a picture.
             fs::copy_file(palette, folder + "/0002.pcx", fs::copy_options::overwrite_existing);
             return "extract " + source + " -d " + folder + " --palette " + folder + "/0002.pcx";
         },
         folder + "/0002.pcx"},
        {"extract with a numbered file a hard link to the palette",
         [&] {
             // create_hard_link fails when the new name is taken, so the extracted picture has to
             // go first.
             fs::remove(folder + "/0003.pcx");
             fs::create_hard_link(palette, folder + "/0003.pcx");
             return "extract " + source + " -d " + folder + " --palette " + palette;
         },
         palette},
        {"extract with a numbered file a hard link to the container",
         [&] {
             fs::remove(folder + "/0000.pcx");
             // Here the container itself is also the file for item 0: writing the first picture
             // would destroy the data of the items still to be read.
             fs::create_hard_link(source, folder + "/0000.pcx");
             return "extract " + source + " -d " + folder + " --palette " + palette;
         },
         source},
    };
    for (const auto& c : cases) {
        // Removing a name that is not there is no error, so both links can be cleared without
        // asking which case made them.
        for (const char* name : {"hard.res", "link.res"}) fs::remove(dir / name);
        // This has to happen before the palette and the source are written again. A numbered file
        // may still be a hard link to one of them, and the extraction below would then be refused,
        // just as the last cases demand.
        fs::remove_all(folder);
        fs::create_directory(folder);
        writeFile(palette, test::colourfulPalette(3));
        writeFile(source, original);
        extract(source);
        // arrange both prepares the folder and returns the command. It needs the extracted files
        // in place and has to be finished before the snapshot, or its own links would count as
        // changes.
        const std::string line = c.arrange();
        const auto before = everythingIn(dir.path());
        const auto run = restext(line);
        EXPECT_EQ(run.status, 1) << c.what;
        // Both the fixed words and the quoted path are required, so a refusal that blames the
        // wrong input fails the test.
        EXPECT_NE(run.errors.find("It is the input file \"" + c.input + "\""), std::string::npos)
            << c.what << ": " << run.errors;
        EXPECT_EQ(everythingIn(dir.path()), before) << c.what << ": nothing written";
    }
}

// A palette is 769 bytes starting with 0x0C; anything else would be taken off or appended as
// if it were one.
TEST_F(PackTest, PalettesThatAreNoneAreRefused) {
    const std::string original = test::imageContainer({imageItem(6, 5, 0), "Q", imageItem(4, 4, 1)});
    writeFile(source, original);
    // Done with the valid palette, so that the folder is in order and the wrong palette is the
    // only reason to refuse the commands below.
    extract(source);
    const std::string wrong = dir / "wrong.bin";
    std::string noMarker = test::colourfulPalette(3);
    // The length stays at 769, so the length check passes and the marker byte alone is wrong.
    noMarker[0] = '\x01';
    const struct {
        // The lengths lie on both sides of 769. The 768-byte case is the bare colours without
        // their marker; the 770-byte case starts correctly and has one byte too many. A single
        // byte also checks the singular in the message.
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"", "it is 0 bytes long"},
        {"\x0C", "it is 1 byte long"},
        {test::colourfulPalette(3).substr(1), "it is 768 bytes long"},
        {test::colourfulPalette(3) + "x", "it is 770 bytes long"},
        {noMarker, "it starts with the byte 0x01"},
    };
    for (const auto& c : cases) {
        writeFile(wrong, c.bytes);
        // Taken after the wrong palette is written, since that file is new or different in each
        // case.
        const auto before = everythingIn(dir.path());
        // Both commands use the palette in opposite directions, extract to append it and pack to
        // match it, and both have to refuse it in the same words.
        for (const std::string& line :
             {"pack " + source + " " + folder + " -o " + output + " --palette " + wrong,
              "extract " + source + " -d " + folder + " --palette " + wrong}) {
            const auto run = restext(line);
            EXPECT_EQ(run.status, 1) << line;
            EXPECT_NE(run.errors.find(wrong + ": not a palette: " + c.reason +
                                      " (a palette file is 769 bytes: the byte 0x0C, then 256 "
                                      "RGB triples)"),
                      std::string::npos)
                << line << ": " << run.errors;
            EXPECT_EQ(everythingIn(dir.path()), before) << line;
        }
    }
}

// Whatever stands in a numbered file's place is named for what it is, and the other problems
// are still collected.
TEST_F(PackTest, EntriesThatAreNoFilesAreNamedForWhatTheyAre) {
    namespace fs = std::filesystem;
    // Six pictures, one for each kind of entry that can stand in a file's place, so one run has to
    // report all six.
    writeFile(source, test::imageContainer({imageItem(6, 5, 0), imageItem(2, 2, 1), imageItem(4, 4, 1),
                                      imageItem(8, 2, 2), imageItem(3, 3, 3), imageItem(5, 1, 4)}));
    extract(source);
    fs::remove(folder + "/0000.pcx");
    fs::create_directory(folder + "/0000.pcx");
    fs::remove(folder + "/0001.pcx");
    // The link itself exists and its target does not. A plain existence check follows the link and
    // would call the file missing, which would send the user looking for the wrong thing.
    fs::create_symlink(dir / "gone.pcx", folder + "/0001.pcx");
    fs::remove(folder + "/0002.pcx");
    // Opening a pipe for reading waits until somebody writes to it. Nobody does here, so pack has
    // to recognise the type before opening or this test would never end.
    ASSERT_EQ(::mkfifo((folder + "/0002.pcx").c_str(), 0600), 0);
    fs::remove(folder + "/0003.pcx");
    // This link does lead somewhere, so it is judged by its target: the message speaks of a device
    // and not of a link.
    fs::create_symlink("/dev/null", folder + "/0003.pcx");
    fs::remove(folder + "/0004.pcx");
    // A file 3 GiB long (sparse: it takes no room) is refused by its size, not read.
    writeFile(folder + "/0005.pcx", "");
    // The shift is done in uintmax_t because 3 times 2^30 = 3,221,225,472 does not fit a 32-bit
    // int. It is far above the limit of 67,108,864 bytes, which is 64 MiB.
    fs::resize_file(folder + "/0005.pcx", std::uintmax_t{3} << 30);
    const auto run = pack(source, output);
    EXPECT_EQ(run.status, 1);
    for (const std::string& line : {
             folder + "/0000.pcx is a folder, not a file",
             folder + "/0001.pcx is a symbolic link to " + (dir / "gone.pcx") +
                 ", which does not exist",
             folder + "/0002.pcx is a pipe (FIFO), not a file",
             folder + "/0003.pcx is a device, not a file",
             folder + "/0004.pcx is missing: item 4 is an image of",
             folder + "/0005.pcx is 3,221,225,472 bytes, more than the 67,108,864 an image "
                      "file may have",
             std::string("nothing written"),
         }) {
        EXPECT_NE(run.errors.find(line), std::string::npos) << line << "\n" << run.errors;
    }
    EXPECT_FALSE(fs::exists(output));

    // A folder that is not there is one line, not one per item.
    const auto missing = restext("pack " + source + " " + (dir / "nowhere") + " -o " + output +
                                 " --palette " + palette);
    EXPECT_EQ(missing.status, 1);
    // Compared as a whole and not searched, so any further line, such as six complaints about
    // missing files, would fail.
    EXPECT_EQ(missing.errors,
              "restext: " + source + ": " + (dir / "nowhere") + ": no such folder\n");
}

// The folder's index (written by extract, as by the window's Open) tells pack which container
// the pictures came from; files that are not the export's are told apart from new pictures.
TEST_F(PackTest, PicturesOfAnotherContainerAreRefusedAndNewOnesReported) {
    const std::string other = dir / "otherpic.res";
    writeFile(other, test::imageContainer({imageItem(9, 9, 3), imageItem(4, 4, 4)}));
    writeFile(source, test::imageContainer({imageItem(6, 5, 0), "Q", imageItem(4, 4, 1)}));
    // Leaves 0000.pcx, 0001.pcx and an index that names otherpic.res. The pictures alone would not
    // give the mix-up away, since their names fit any container.
    extract(other);
    const auto foreign = pack(source, output);
    EXPECT_EQ(foreign.status, 1);
    EXPECT_NE(foreign.errors.find(folder + " was exported from otherpic.res, not from "
                                           "gamepic.res (its .export-index says so)"),
              std::string::npos)
        << foreign.errors;
    EXPECT_FALSE(std::filesystem::exists(output));

    // Extracted over the other container's files: item 1 has no picture, so 0001.pcx is the
    // other container's and is left out; a new picture there fills the slot, with a warning;
    // a picture of another size is reported.
    extract(source);
    const auto leftoverKept = pack(source, output);
    ASSERT_EQ(leftoverKept.status, 0) << leftoverKept.errors;
    // 0001.pcx is a valid picture and item 1 is a slot without one, yet the slot stays as it was.
    // The index now names the right container, so it takes more than the name to see that this
    // file is not part of the export.
    EXPECT_EQ(readFile(output), readFile(source));
    EXPECT_EQ(leftoverKept.errors, "");

    const std::string filler = imageItem(3, 2, 8);
    // The name stays the same and the content changes, which makes the leftover a new picture that
    // pack should use.
    writeFile(folder + "/0001.pcx", filler + test::colourfulPalette(3));
    const std::string larger = imageItem(7, 6, 2);
    // An editor may write the extension in capitals. The lower-case file is removed next, so that
    // item 2 has exactly one candidate.
    writeFile(folder + "/0002.PCX", larger + test::colourfulPalette(3));
    std::filesystem::remove(folder + "/0002.pcx");
    const auto run = pack(source, output);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(readFile(output), test::imageContainer({imageItem(6, 5, 0), filler, larger}));
    // Warnings go to the error stream although the run succeeds. The size in brackets is that of
    // the old item, the single byte "Q"; the one at the end is the new picture's.
    EXPECT_EQ(run.errors, "restext: warning: item 1 had no picture (1 byte): " + folder +
                              "/0001.pcx fills the empty slot (3\u00D72)\n");
    // The change of size is reported for item 2 alone: item 1 had no size before and is covered by
    // the warning. Both count as replaced, which leaves item 0 as the one kept.
    EXPECT_EQ(run.output, "item 2: 4\u00D74 \u2192 7\u00D76\n" + output +
                              ": 2 images replaced from " + folder + ", 1 item kept\n");
}

// The pictures as indexed PNG: what an editor without PCX support opens. Unchanged, they pack
// back into the same container; a colour the palette lacks is refused unless --nearest.
TEST_F(PackTest, PngFolderRoundTrip) {
    const std::string original = test::imageContainer(
        {imageItem(6, 5, 0), "Q", imageItem(17, 9, 40), std::string(300, '\x33')});
    writeFile(source, original);
    // The fixture's extract helper has no way to pass a format, so the command is spelled out.
    const auto extracted = restext("extract " + source + " -d " + folder + " --format png --palette " +
                                   palette);
    ASSERT_EQ(extracted.status, 0) << extracted.errors;
    // Item 3 is no picture: kept as the .pcx export writes it, with a warning.
    EXPECT_NE(extracted.errors.find("warning: item 3 does not decode ("), std::string::npos)
        << extracted.errors;
    // Item 1 is missing from the list because a one-byte item gets no file in either format.
    EXPECT_EQ(filesIn(folder), (std::set<std::string>{".export-index", "0000.png", "0002.png",
                                                      "0003.pcx"}));
    // Pixel for pixel the .pcx export's pictures, as ImageMagick reads both.
    const std::string pcxFolder = dir / "pcx";
    std::filesystem::create_directory(pcxFolder);
    ASSERT_EQ(restext("extract " + source + " -d " + pcxFolder + " --palette " + palette).status, 0);
    for (const char* item : {"0000", "0002"}) {
        // Converts a picture to bare RGB bytes on standard output. That takes the file format out
        // of the comparison and leaves the colours.
        const auto rgb = [](const std::string& file) {
            return runCommand(std::string(ZARN_CONVERT) + " " + file + " rgb:-").output;
        };
        EXPECT_EQ(rgb(folder + "/" + item + ".png"), rgb(pcxFolder + "/" + item + ".pcx")) << item;
        // Two failed conversions would both give an empty string and so count as equal; this makes
        // sure that there was something to compare.
        EXPECT_FALSE(rgb(folder + "/" + item + ".png").empty());
    }
    auto run = pack(source, output);
    ASSERT_EQ(run.status, 0) << run.errors;
    // The PNG files store no PCX bytes, yet the result is identical to the source, so a picture
    // whose pixels are unchanged must leave its item as it is.
    EXPECT_EQ(readFile(output), original);

    // One pixel drawn in a colour the palette lacks.
    const std::string edited = folder + "/0002.png";
    // The PNG24 prefix makes ImageMagick store full colours instead of palette indices, so pack
    // has to look up each pixel's colour. The point counts from 0, and (4, 2) lies inside the 17
    // by 9 picture.
    ASSERT_EQ(runCommand(std::string(ZARN_CONVERT) + " " + edited +
                         " -fill '#123457' -draw 'point 4,2' PNG24:" + edited)
                  .status,
              0);
    run = pack(source, output);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(edited + ": PNG: colour #123457 at (4, 2) is not in the game's palette"),
              std::string::npos)
        << run.errors;
    // Same folder and same target as the refused run; the option is the only difference.
    run = restext("pack " + source + " " + folder + " -o " + output + " --palette " + palette +
                  " --nearest");
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "item 2: 1 pixel of " + edited +
                              " mapped to the nearest palette colour\n" + output +
                              ": 1 image replaced from " + folder + ", 3 items kept\n");
    // The drawn pixel is number 2 * 17 + 4 = 38, which had index 38 / 5 + 40 = 47. The mapping has
    // to give it another index, or the edit would be lost silently.
    EXPECT_NE(readFile(output), original);
}

// list shows each picture's size where a text container shows its text.
TEST_F(PackTest, ListShowsEachPicturesSize) {
    // A PCX header takes 128 bytes, which leaves 12 of picture data. A row of ten pixels is two
    // runs of five, each stored as a count and a value, so 4 bytes a row: three rows are complete
    // and the fourth has no data.
    std::string cutShort = imageItem(10, 10, 5).substr(0, 140);
    writeFile(source, test::imageContainer({imageItem(6, 5, 0), "Q", "", cutShort}));
    const auto run = restext("list " + source);
    ASSERT_EQ(run.status, 0) << run.errors;
    std::vector<std::string> texts;
    for (std::size_t start = 0; start < run.output.size();) {
        const std::size_t end = run.output.find('\n', start);
        const std::string line = run.output.substr(start, end - start);
        // The text is the last column, so everything behind the last tab is the part to compare.
        // The heading line goes through the same cut, which is why the expected list begins with
        // "Text".
        texts.push_back(line.substr(line.rfind('\t') + 1));
        start = end + 1;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Text", "6\u00D75", "no image (1 byte)",
                                               "no image (0 bytes)",
                                               "does not decode: the image data ends in row 4 of 10"}));
}

}  // namespace
}  // namespace zarn
