// The Save of an image container: every item kept, pictures edited in the export folder put back
// by the rule pack follows, and the folder's index that tells which container it came from.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContainerSave.h"
#include "ExportIndex.h"
#include "Fixtures.h"
#include "PcxFixtures.h"
#include "PictureImport.h"
#include "PictureReplacement.h"
#include "ResError.h"

namespace zarn::test {
namespace {

// An encoded item without a palette. Neighbouring pixels differ by 7 modulo 256, and the seed
// shifts the whole pattern, so two pictures of one size with different seeds have different
// pixels. In picture(6, 5, 0) the pixel (1, 0) has index 7, which a refusal test below relies on.
std::string picture(int width, int height, int seed) {
    std::vector<std::uint8_t> indices(std::size_t(width) * height);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>((i * 7 + seed) % 256);
    return pcxItem(width, height, indices);
}

// Plays the steps of a user: open a container, change files in the export folder or texts in the
// table, save. The table and the source handle filled by open are what save works from, so a test
// must open before it saves. The last successful save leaves its result in outcome.
class PictureSave : public ::testing::Test {
protected:
    // Opens the container as the window does: rows listed, items exported into dat/.
    std::string open(const std::string& name, const std::string& bytes) {
        // The handle of an earlier open is given up first, because the next line may write that
        // very file again: some tests open gamepic.res more than once.
        source.reset();
        // The input lies in in/, apart from the export folder, where the save writes a file of the
        // same name. Reading the output can therefore not pick up the input by mistake.
        const std::string path = program.put("in/" + name, bytes);
        openContainer(path, program.folders(), table, trace, source);
        return path;
    }
    // Runs the Save; returns the error message prefixed by "!" when it fails.
    std::string save(const std::string& path) {
        // Success returns the written path, so one string comparison checks both that the save
        // worked and where it wrote. Only ResError becomes a message; another exception fails the
        // test. After a failure outcome still holds the earlier result, so its notes mean nothing
        // then.
        try {
            outcome = saveAnyContainer(path, program.folders(), table, source);
            return outcome.path;
        } catch (const ResError& error) {
            return std::string("!") + error.what();
        }
    }
    std::filesystem::path exported(const std::string& name) const {
        return program.exportPath(name);
    }
    // A picture file as an image editor would save it with the game's palette.
    void edit(const std::string& name, const std::string& item) {
        // Items are stored without a palette but picture files end with one, so it is appended
        // here. The expected containers in the tests use the bare item.
        writeFile(exported(name), item + program.palette());
    }

    ProgramFolder program;
    ItemTable table;
    std::string trace;
    SourceHandle source;
    SaveOutcome outcome;
    // Pictures stand at 0, 3 and 4. Item 1 is a single byte and item 2 is empty, so both must pass
    // through a save without having a picture file.
    const std::vector<std::string> items = {picture(6, 5, 0), "Q", "", picture(9, 4, 40),
                                            picture(3, 3, 7)};
};

TEST_F(PictureSave, UnchangedPicturesComeBackByteForByte) {
    // The length 5 is given so that the zero byte after "tail" counts as part of the trailing
    // bytes; a plain literal would end before it.
    for (const std::string& trailing : {std::string(), std::string("tail\0", 5)}) {
        const std::string original = imageContainer(items, trailing);
        const std::string path = open("gamepic.res", original);
        // The checks below read the written file, so a refused save stops the test here and shows
        // its message.
        ASSERT_EQ(save(path), exported("gamepic.res").string());
        EXPECT_EQ(readFile(exported("gamepic.res")), original);
        // In the rows below, the empty item 2 and item 3 share offset and position, since an empty
        // item takes no room. From item 1 on, the position is the offset plus 30, while row 0
        // lists 30 for both.
        EXPECT_TRUE(outcome.notes.empty());
        // The rows as written: the same layout.
        EXPECT_EQ(numbersOf(table), (std::vector<RowNumbers>{
                                        {0, 30, 30, std::int32_t(items[0].size())},
                                        {1, std::int32_t(items[0].size()),
                                         30 + std::int32_t(items[0].size()), 1},
                                        {2, std::int32_t(items[0].size()) + 1,
                                         31 + std::int32_t(items[0].size()), 0},
                                        {3, std::int32_t(items[0].size()) + 1,
                                         31 + std::int32_t(items[0].size()),
                                         std::int32_t(items[3].size())},
                                        {4, std::int32_t(items[0].size() + 1 + items[3].size()),
                                         31 + std::int32_t(items[0].size() + items[3].size()),
                                         std::int32_t(items[4].size())}}));
    }
}

TEST_F(PictureSave, EditedPicturesReplaceTheirItemsAndMoveTheRest) {
    const std::string path = open("gamepic.res", imageContainer(items));
    const std::string wider = picture(12, 5, 3);
    edit("0000.pcx", wider);
    // Width and height match the item it replaces and only the pixels differ. The item must be
    // replaced all the same, but without a note, as the single expected note about item 0 shows.
    const std::string sameSize = picture(9, 4, 99);
    edit("0003.pcx", sameSize);

    ASSERT_EQ(save(path), exported("gamepic.res").string());
    // The items that were not edited are expected with their old bytes, so a save that encoded
    // them anew in another way or dropped the one-byte item would show up here.
    std::vector<std::string> expected = items;
    expected[0] = wider;
    expected[3] = sameSize;
    EXPECT_EQ(readFile(exported("gamepic.res")), imageContainer(expected));
    EXPECT_EQ(outcome.notes, std::vector<std::string>{"item 0: 6\u00D75 \u2192 12\u00D75"});
    // The table shows the written layout: item 1 starts where the wider item 0 ends.
    ASSERT_EQ(table.rows.size(), items.size());
    EXPECT_EQ(table.rows[0].size, std::int32_t(wider.size()));
    EXPECT_EQ(table.rows[1].offset, std::int32_t(wider.size()));
    EXPECT_EQ(table.rows[1].position, 30 + std::int32_t(wider.size()));
    // Item 4 follows both edited pictures and the one byte of item 1; the empty item 2 adds
    // nothing to the sum.
    EXPECT_EQ(table.rows[4].position, 30 + std::int32_t(wider.size() + 1 + sameSize.size()));
    // An image container has no texts, so each row must still hold an empty one after the save.
    EXPECT_EQ(textsOf(table), std::vector<std::string>(items.size()));
}

TEST_F(PictureSave, PicturesThatCannotGoBackAreAllNamedAndNothingIsWritten) {
    const std::string original = imageContainer(items);
    const struct {
        const char* what;
        // Run after the open, which exports the pictures again and would otherwise undo the
        // damage.
        std::function<void()> change;
        // Fragments that must all occur in one message. The first case breaks two items, so a save
        // that stopped at the first bad picture would fail it.
        std::vector<std::string> reasons;
    } cases[] = {
        {"a colour the palette lacks and a file that is no picture",
         [&] {
             // Index 7, the colour of pixel (1, 0), made one the game's palette lacks.
             std::string other = picture(6, 5, 0) + program.palette();
             // The last 768 bytes are the colours, three for each index, so index 7 begins 21
             // bytes into them. Only its red byte changes; green and blue stay 7, which gives the
             // #400707 of the message.
             other[other.size() - 768 + 7 * 3] = '\x40';
             writeFile(exported("0000.pcx"), other);
             // 130 bytes are longer than a PCX header, but they do not begin with the PCX mark
             // 0x0A, so the file type stays unknown.
             edit("0004.pcx", std::string(130, '\x33'));
         },
         {exported("0000.pcx").string() +
              ": 8-bit PCX: colour #400707 at (1, 0) is not in the game's palette",
          exported("0004.pcx").string() + ": unknown file type"}},
        {"a picture gone",
         [&] { std::filesystem::remove(exported("0003.pcx")); },
         {exported("0003.pcx").string() + " is missing: item 3 is an image of"}},
        {"two pictures of one item",
         [&] { writeFile(exported("0003.PNG"), "png"); },
         {exported("0003.PNG").string() + " and " + exported("0003.pcx").string() +
          " are both pictures of item 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder starts empty for each case, or a file left by the last one, such as 0003.PNG,
        // would add its own refusal.
        std::filesystem::remove_all(program.root() / "dat");
        std::filesystem::create_directory(program.root() / "dat");
        const std::string earlier = "an earlier output";
        // A file already stands where the save would write. Finding it unchanged afterwards proves
        // that the refusal came before any output.
        writeFile(exported("gamepic.res"), earlier);
        const std::string path = open("gamepic.res", original);
        c.change();
        // Taken after the open and before the save: a refused save must leave the listed rows
        // alone too.
        const std::vector<RowNumbers> listed = numbersOf(table);

        const std::string message = save(path);
        for (const std::string& reason : c.reasons)
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        EXPECT_TRUE(message.ends_with("\nnothing written")) << message;
        EXPECT_EQ(readFile(exported("gamepic.res")), earlier);
        EXPECT_EQ(numbersOf(table), listed);
    }
}

TEST_F(PictureSave, AFolderTellsWhichContainerItCameFrom) {
    const std::string mine = imageContainer(items);
    const std::string path = open("gamepic.res", mine);
    // The index is read in a lambda so that it can be const. A fatal ASSERT needs a function
    // returning void, hence the EXPECT inside.
    const ExportIndex written = [&] {
        const FolderIndex folder =
            readFolderIndex(program.folders().exportFolder, systemFileSystem());
        EXPECT_EQ(folder.state, FolderIndex::State::Read);
        return folder.index;
    }();
    EXPECT_EQ(written.container.name, "gamepic.res");
    EXPECT_EQ(written.container.size, std::int64_t(mine.size()));
    EXPECT_EQ(written.items, 5);
    EXPECT_EQ(written.exported, 3);  // the one-byte and the empty item have no file
    EXPECT_TRUE(written.leftovers.empty());

    // The header value is copied from the index just written, so the cases below differ from the
    // open container only in the fields they change.
    const ContainerIdentity identity{"gamepic.res", std::int64_t(mine.size()),
                                     written.container.header};
    ExportIndex other = written;
    other.container.name = "otherpic.res";
    other.container.size += 10;
    // Name and size stay equal and one bit of the header value differs, so that value alone must
    // tell the two containers apart.
    ExportIndex sameNameOtherBytes = written;
    sameNameOtherBytes.container.header ^= 1;
    // Only the name differs here and the folder is still accepted: a renamed copy of the same
    // container may use it.
    ExportIndex copyUnderAnotherName = written;
    copyUnderAnotherName.container.name = "copypic.res";
    const struct {
        const char* what;
        std::string index;  // the file's content; "none" for no file
        std::string reason;
    } cases[] = {
        {"no index: a folder made by hand", "none", ""},
        {"the container's own", formatExportIndex(written), ""},
        {"a copy of it under another name", formatExportIndex(copyUnderAnotherName), ""},
        {"another container", formatExportIndex(other),
         "dat was exported from otherpic.res, not from gamepic.res"},
        {"another container of the same name", formatExportIndex(sameNameOtherBytes),
         "dat was exported from another gamepic.res"},
        {"an export that did not complete", "",
         "dat: the export into this folder did not complete"},
        {"not an index", "some notes\n", ": it is not an export index"},
    };
    // One open serves all the cases, since only the index file is exchanged between them and the
    // pictures stay as exported. Each case is checked twice, by asking for the reason directly and
    // by running a save.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto indexPath = exported(kExportIndexName);
        // Removed first, so that the "none" case really has no index; an empty string, in
        // contrast, writes an empty file, which counts as an export that did not complete.
        std::filesystem::remove(indexPath);
        if (c.index != "none") writeFile(indexPath, c.index);
        const FolderIndex folder =
            readFolderIndex(program.folders().exportFolder, systemFileSystem());
        const std::string reason = foreignFolderReason(folder, identity, "dat");
        if (c.reason.empty()) {
            EXPECT_EQ(reason, "");
            EXPECT_EQ(save(path), exported("gamepic.res").string());
            // No picture was edited, so an accepted folder must give back the container's own
            // bytes.
            EXPECT_EQ(readFile(exported("gamepic.res")), mine);
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
            const std::string refused = save(path);
            EXPECT_NE(refused.find(kExportIndexName), std::string::npos) << refused;
        }
        // The index as first written must also survive being formatted and read back without
        // losing a field.
        if (c.index == formatExportIndex(written)) {
            EXPECT_EQ(folder.index, written);
        }
    }
}

TEST_F(PictureSave, AnOpenOfAnotherContainerMakesTheFolderItsOwn) {
    // The first container leaves pictures at numbers the second one has no picture for.
    open("firstpic.res", imageContainer({picture(4, 4, 1), picture(5, 5, 2), picture(6, 6, 3),
                                         picture(2, 2, 4)}));
    // Three items against the first container's four, and a picture only at item 0, so the older
    // files 1 to 3 match no picture of this container.
    const std::string second = imageContainer({picture(7, 3, 5), "x", ""});
    const std::string path = open("secondpic.res", second);
    // Files of the first container stand at items 1 and 2 (no picture) and 3 (no item).
    ASSERT_TRUE(std::filesystem::exists(exported("0001.pcx")));
    // The leftover 0001.pcx and 0002.pcx are valid pictures with fitting numbers. Taking them for
    // edits would overwrite the one-byte item and fill the empty one.
    ASSERT_EQ(save(path), exported("secondpic.res").string());
    EXPECT_EQ(readFile(exported("secondpic.res")), second) << "leftovers are not pictures";
    EXPECT_TRUE(outcome.notes.empty());

    // A picture put at an empty item after the Open fills that slot, with a warning.
    const std::string added = picture(8, 8, 6);
    // Opened again so that the change below comes after an export. 0002.pcx from the first
    // container is still there, and edit writes over it; the untouched 0001.pcx must go on being
    // ignored, which keeps item 1 at "x".
    const std::string reopened = open("secondpic.res", second);
    edit("0002.pcx", added);
    ASSERT_EQ(save(reopened), exported("secondpic.res").string());
    EXPECT_EQ(readFile(exported("secondpic.res")),
              imageContainer({picture(7, 3, 5), "x", added}));
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_EQ(outcome.notes[0], "item 2 had no picture (0 bytes): " +
                                    exported("0002.pcx").string() +
                                    " fills the empty slot (8\u00D78)");
}

TEST_F(PictureSave, AnOpenThatFailsLeavesAnEmptyIndex) {
    // This open leaves a complete index behind. Finding the folder incomplete afterwards shows
    // that the failed open did not let the old index stand for a half-replaced export.
    open("gamepic.res", imageContainer(items));
    // Item 1 of this one runs past the end of the file: the export ends there.
    EXPECT_THROW(open("brokenpic.res", containerBytes(2, 18, {0, 300, 900}, picture(9, 4, 1))),
                 ResError);
    EXPECT_EQ(readFolderIndex(program.folders().exportFolder, systemFileSystem()).state,
              FolderIndex::State::Incomplete);
}

TEST_F(PictureSave, TextContainersAreSavedAsBefore) {
    const std::string path = open("gametext.res", textContainer({"Hello", "World"}));
    // Texts are edited in the table itself, not through files in the export folder as pictures
    // are.
    table.rows[0].text = "Hi";
    ASSERT_EQ(save(path), exported("gametext.res").string());
    // The saved file has one zero byte more than textContainer builds, so it is added to the
    // expected bytes.
    EXPECT_EQ(readFile(exported("gametext.res")), textContainer({"Hi", "World"}) + '\0');
    EXPECT_TRUE(outcome.notes.empty());
}

// The picture both windows' previews show beside the original: the newest file of the item that
// differs from what the export wrote, as a pack would take it.
TEST_F(PictureSave, TheChangedPictureIsTheNewestFileThatIsNotTheExports) {
    open("menupic.res", imageContainer(items));
    namespace fs = std::filesystem;
    const std::string asExported = readFile(exported("0000.pcx"));
    // Looks at the folder afresh on each call, so the same question can be asked after every
    // change below. The name is passed without an extension, which lets both 0000.pcx and 0000.png
    // answer.
    const auto changed = [&] {
        return findChangedPicture(
            program.folders().exportFolder, "0000", std::ssize(asExported),
            [&] { return std::vector<std::uint8_t>(asExported.begin(), asExported.end()); },
            std::span(reinterpret_cast<const std::uint8_t*>(program.palette().data()),
                      program.palette().size()),
            systemFileSystem());
    };
    // Compares decoded colours rather than file bytes, since the same picture may be packed in
    // different ways. The argument needs its palette at the end, unlike a bare item.
    const auto pixelsOf = [&](const std::string& item) {
        return decodePcx(std::span(reinterpret_cast<const std::uint8_t*>(item.data()), item.size()))
            .rgb;
    };
    EXPECT_EQ(changed().path, "");

    // Files are told apart by their times, set here rather than waited for.
    const fs::file_time_type start = fs::last_write_time(exported("0000.pcx"));
    // Writing the file sets its time to now, so the time has to be set after the edit, not before.
    edit("0000.pcx", picture(6, 5, 1));
    fs::last_write_time(exported("0000.pcx"), start + std::chrono::seconds(10));
    fs::create_directory(exported("0000.png"));  // a folder is no picture
    ChangedPicture found = changed();
    EXPECT_EQ(fs::path(found.path).filename(), "0000.pcx");
    EXPECT_EQ(found.error, "");
    EXPECT_EQ(pixelsOf(std::string(found.pcxFile.begin(), found.pcxFile.end())),
              pixelsOf(picture(6, 5, 1) + program.palette()));

    // The folder has to go before a file of the same name can be written.
    fs::remove(exported("0000.png"));
    const std::string newer = picture(6, 5, 2);
    const std::vector<std::uint8_t> png =
        itemAsPng(std::span(reinterpret_cast<const std::uint8_t*>(newer.data()), newer.size()),
                  std::span(reinterpret_cast<const std::uint8_t*>(program.palette().data()),
                            program.palette().size()));
    writeFile(exported("0000.png"), std::string(png.begin(), png.end()));
    // Ten seconds later than the edited PCX, so the PNG must win by its time.
    fs::last_write_time(exported("0000.png"), start + std::chrono::seconds(20));
    found = changed();
    EXPECT_EQ(fs::path(found.path).filename(), "0000.png");
    // Although the newest file is a PNG, the result holds it as a PCX with the palette, so both
    // kinds can be decoded in the same way.
    EXPECT_EQ(pixelsOf(std::string(found.pcxFile.begin(), found.pcxFile.end())),
              pixelsOf(newer + program.palette()));

    // The export's own bytes, however new, are no change.
    writeFile(exported("0000.pcx"), asExported);
    // Now the newest of the two files, yet it equals the export, so the older PNG must still be
    // the answer. Once that is removed no change is left and the path is empty.
    fs::last_write_time(exported("0000.pcx"), start + std::chrono::seconds(30));
    EXPECT_EQ(fs::path(changed().path).filename(), "0000.png");
    fs::remove(exported("0000.png"));
    EXPECT_EQ(changed().path, "");
}

}  // namespace
}  // namespace zarn::test
