// restext pack over random folders while another program changes them: every numbered file is
// read once, and what pack writes is what a small model makes of the folder as pack found it,
// or nothing at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "PackCommand.h"
#include "PcxFixtures.h"
#include "PcxImage.h"
#include "ResFormat.h"
#include "TestSupport.h"

namespace zarn {
namespace {

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

constexpr std::size_t kPaletteSize = 769;

bool decodes(const std::string& item, const std::string& palette) {
    if (item.size() < kPcxHeaderSize) return false;
    const std::string file = item + palette;
    try {
        decodePcx(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
        return true;
    } catch (const ImageError&) {
        return false;
    }
}

// The folder as a reader finds it: each numbered file's bytes through any link; none for a file
// that is missing, a dangling link or anything but a file.
using Snapshot = std::map<std::string, std::optional<std::string>>;

Snapshot snapshotOf(const fs::path& folder, const std::vector<std::string>& names) {
    Snapshot snapshot;
    for (const std::string& name : names) {
        std::error_code failed;
        const fs::path path = folder / name;
        snapshot[name] = fs::is_regular_file(path, failed) ? std::optional(readFile(path.string()))
                                                           : std::nullopt;
    }
    return snapshot;
}

// What pack must write for the items and the folder, or nothing when it must refuse.
std::optional<std::string> model(const std::vector<std::string>& items,
                                 const std::string& trailing, const std::string& palette,
                                 const Snapshot& folder) {
    std::vector<std::string> rebuilt;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].size() <= 1) {
            rebuilt.push_back(items[i]);
            continue;
        }
        const std::optional<std::string>& file =
            folder.at(exportFileName(static_cast<std::int32_t>(i), ContainerKind::Image));
        if (!file || file->size() < palette.size() ||
            file->compare(file->size() - palette.size(), palette.size(), palette) != 0) {
            return std::nullopt;
        }
        const std::string item = file->substr(0, file->size() - palette.size());
        if (item != items[i] && !decodes(item, palette)) return std::nullopt;
        rebuilt.push_back(item);
    }
    return test::imageContainer(rebuilt, trailing);
}

// One random container, its folder as extract writes it with some files edited, and one change
// that another program makes to a numbered file at one moment while pack runs.
class Scenario {
public:
    explicit Scenario(std::mt19937& random) : random_(random) {
        const int count = pick(0, 6);
        for (int i = 0; i < count; ++i) {
            switch (pick(0, 5)) {
                case 0:
                    items.push_back(std::string(pick(0, 1), 'q'));
                    break;
                case 1:
                    items.push_back(bytes(pick(130, 300)));  // not an image
                    break;
                default:
                    items.push_back(image());
            }
        }
        if (pick(0, 3) == 0) trailing = bytes(pick(1, 20));
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].size() > 1)
                names.push_back(exportFileName(static_cast<std::int32_t>(i), ContainerKind::Image));
        }
    }

    // Writes the container, the palette and the folder; edits some of the folder's files.
    void lay(const TempDir& dir) {
        writeFile(dir / "palette.bin", palette);
        writeFile(dir / "gamepic.res", test::imageContainer(items, trailing));
        fs::create_directory(dir.path() / "dat");
        for (std::size_t i = 0, n = 0; i < items.size(); ++i) {
            if (items[i].size() <= 1) continue;
            const fs::path path = dir.path() / "dat" / names[n++];
            switch (pick(0, 9)) {
                case 0:
                    writeFile(path.string(), image() + palette);  // edited
                    break;
                case 1:
                    writeFile(path.string(), image() + test::colourfulPalette(9));
                    break;
                case 2:
                    writeFile(path.string(), bytes(pick(0, 200)) + palette);
                    break;
                case 3:
                    break;  // missing
                default:
                    writeFile(path.string(), items[i] + palette);  // as extract wrote it
            }
        }
    }

    // Changes one numbered file as another program might: shorter, longer, gone, a link
    // (to another file of the folder, to the palette, to nothing) or a new file in its place.
    void change(const TempDir& dir) {
        if (names.empty()) return;
        const fs::path path = dir.path() / "dat" / names[pick(0, int(names.size()) - 1)];
        std::error_code ignored;
        const int how = pick(0, 6);
        if (how == 0 || how == 1) {
            if (fs::is_regular_file(path, ignored)) {
                const auto size = fs::file_size(path, ignored);
                fs::resize_file(path, how == 0 ? size / 2 : size + pick(1, 900), ignored);
            }
            return;
        }
        fs::remove(path, ignored);
        if (how == 2) return;  // vanished
        if (how == 3) {
            fs::create_symlink(dir.path() / "dat" / names[pick(0, int(names.size()) - 1)], path,
                               ignored);
        } else if (how == 4) {
            fs::create_symlink(dir.path() / "palette.bin", path, ignored);
        } else if (how == 5) {
            fs::create_symlink(dir.path() / "nowhere.pcx", path, ignored);
        } else {
            writeFile(path.string(), image() + palette);
        }
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::string bytes(int count) {
        std::string out(static_cast<std::size_t>(count), '\0');
        for (char& c : out) c = static_cast<char>(pick(0, 255));
        return out;
    }

    std::string image() {
        const int width = pick(1, 24);
        const int height = pick(1, 12);
        std::vector<std::uint8_t> indices(std::size_t(width) * height);
        const int run = pick(1, 9);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::uint8_t>(i / run * 37 + static_cast<std::size_t>(width));
        const auto packing = static_cast<test::PcxPacking>(pick(0, 2));
        return test::pcxItem(width, height, indices, packing);
    }

    std::vector<std::string> items;
    std::string trailing;
    std::vector<std::string> names;  // the numbered files pack reads
    const std::string palette = test::colourfulPalette(3);

private:
    std::mt19937& random_;
};

struct PackRun {
    std::optional<std::string> output;  // none: refused
    std::string message;
    Snapshot before, after;
};

// Runs pack with `change` made just before the numbered files' changeAt-th open or read
// (counted from 1; 0 for none).
PackRun packWithChange(Scenario& scenario, const TempDir& dir, int changeAt,
                   const std::string& output) {
    const fs::path folder = dir.path() / "dat";
    PackRun run;
    run.before = snapshotOf(folder, scenario.names);
    FaultyFileSystem faulty;
    int events = 0;
    faulty.beforeEach([&](FaultyFileSystem::Op, const std::string& path) {
        if (fs::path(path).parent_path() == folder && ++events == changeAt) scenario.change(dir);
    });
    try {
        packImages(dir / "gamepic.res", folder.string(), dir / "palette.bin", output, faulty);
        run.output = readFile(output);
    } catch (const std::exception& error) {
        run.message = error.what();
    }
    run.after = snapshotOf(folder, scenario.names);
    return run;
}

// Refused, or exactly the model of the folder before the change or after it: no bytes of a
// file pack did not check, no mix of two states of one file.
void expectRefusedOrModel(const Scenario& scenario, const PackRun& run) {
    const auto before = model(scenario.items, scenario.trailing, scenario.palette, run.before);
    const auto after = model(scenario.items, scenario.trailing, scenario.palette, run.after);
    if (!run.output) {
        const bool changed = run.before != run.after;
        EXPECT_TRUE(!before || !after || (changed && run.message.find("changed while it was read") !=
                                                         std::string::npos))
            << "refused a folder the model packs: " << run.message;
        return;
    }
    EXPECT_TRUE((before && *run.output == *before) || (after && *run.output == *after))
        << "the output is neither model";
}

std::set<std::string> filesBeside(const TempDir& dir) { return test::filesIn(dir.path()); }

TEST(PackProperty, RandomFoldersChangedWhilePackRunsGiveTheModelOrNothing) {
    std::mt19937 random(20261215);
    int written = 0;
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Scenario scenario(random);
        TempDir dir;
        scenario.lay(dir);
        const std::string container = readFile(dir / "gamepic.res");
        const std::string palette = readFile(dir / "palette.bin");
        // Two events per file (its open and its read), and a few rounds without a change.
        const int changeAt = scenario.pick(0, 2 * int(scenario.names.size()) + 1);
        const std::set<std::string> before = filesBeside(dir);
        const PackRun run = packWithChange(scenario, dir, changeAt, dir / "modpic.res");
        expectRefusedOrModel(scenario, run);
        written += run.output.has_value() ? 1 : 0;
        if (!run.output) {
            EXPECT_EQ(filesBeside(dir), before) << "no output, no temporary file";
        }
        if (changeAt == 0) {
            EXPECT_EQ(run.output.has_value(),
                      model(scenario.items, scenario.trailing, palette, run.before).has_value())
                << run.message;
        }
        EXPECT_EQ(readFile(dir / "gamepic.res"), container);
        EXPECT_EQ(readFile(dir / "palette.bin"), palette);
    }
    // Both outcomes, each often: the folders are neither all broken nor all fine.
    EXPECT_GT(written, 80);
    EXPECT_LT(written, 320);
}

// The output named as one of pack's inputs, by its own name or a link: refused before anything
// is written, whatever the folder holds.
TEST(PackProperty, AnOutputThatIsAnInputIsRefused) {
    std::mt19937 random(7);
    int refusedAsInput = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Scenario scenario(random);
        TempDir dir;
        scenario.lay(dir);
        const std::string container = readFile(dir / "gamepic.res");
        fs::create_symlink(dir / "palette.bin", dir.path() / "link.res");
        std::vector<std::string> targets = {dir / "gamepic.res", dir / "palette.bin",
                                            dir / "link.res"};
        for (const std::string& name : scenario.names) {
            if (fs::is_regular_file(dir.path() / "dat" / name)) targets.push_back(dir / "dat/" + name);
        }
        const std::string target = targets[scenario.pick(0, int(targets.size()) - 1)];
        const std::string targetBytes = readFile(target);
        const Snapshot folder = snapshotOf(dir.path() / "dat", scenario.names);
        const PackRun run = packWithChange(scenario, dir, 0, target);
        EXPECT_FALSE(run.output.has_value()) << target << " was written";
        EXPECT_EQ(readFile(target), targetBytes);
        EXPECT_EQ(readFile(dir / "gamepic.res"), container);
        EXPECT_EQ(snapshotOf(dir.path() / "dat", scenario.names), folder);
        if (run.message.find("It is the input file") != std::string::npos) ++refusedAsInput;
    }
    EXPECT_GT(refusedAsInput, 10) << "the rounds reach the check";
}

// A replaced file that shrinks while pack runs (another program saving it) at each moment in
// turn: never more bytes written than were read.
TEST(PackProperty, AFileThatShrinksWhilePackRunsIsNeverWrittenPastItsEnd) {
    std::mt19937 random(1);
    Scenario scenario(random);
    scenario.items = {scenario.image(), "Q", scenario.image(), scenario.image()};
    scenario.trailing.clear();
    scenario.names = {"0000.pcx", "0002.pcx", "0003.pcx"};
    const std::string edited = scenario.image() + std::string(600, '\x11');
    for (int changeAt = 1; changeAt <= 8; ++changeAt) {
        SCOPED_TRACE("change before event " + std::to_string(changeAt));
        TempDir dir;
        writeFile(dir / "palette.bin", scenario.palette);
        writeFile(dir / "gamepic.res", test::imageContainer(scenario.items, ""));
        fs::create_directory(dir.path() / "dat");
        for (const auto& [name, item] : {std::pair{"0000.pcx", scenario.items[0]},
                                         std::pair{"0002.pcx", edited},
                                         std::pair{"0003.pcx", scenario.items[3]}})
            writeFile(dir / (std::string("dat/") + name), item + scenario.palette);
        const fs::path shrinking = dir.path() / "dat/0002.pcx";
        const fs::path folder = dir.path() / "dat";
        FaultyFileSystem faulty;
        int events = 0;
        faulty.beforeEach([&](FaultyFileSystem::Op, const std::string& path) {
            if (fs::path(path).parent_path() == folder && ++events == changeAt)
                fs::resize_file(shrinking, fs::file_size(shrinking) / 2);
        });
        PackRun run;
        run.before = snapshotOf(folder, scenario.names);
        try {
            packImages(dir / "gamepic.res", folder.string(), dir / "palette.bin",
                       dir / "modpic.res", faulty);
            run.output = readFile(dir / "modpic.res");
        } catch (const std::exception& error) {
            run.message = error.what();
        }
        run.after = snapshotOf(folder, scenario.names);
        expectRefusedOrModel(scenario, run);
    }
}

}  // namespace
}  // namespace zarn
