// Every open, create, read and write that the Open and Save commands and the item export make is
// failed in turn (no space left, an input/output error, a short read, a full disk), on real
// files. Each failure must give its message, leave what the command had done and nothing more,
// close every file it opened and never touch the chosen container.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>

#include "ContainerSteps.h"
#include "ExportIndex.h"
#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "ResError.h"
#include "SystemErrors.h"

namespace zarn::test {
namespace {

using Op = FaultyFileSystem::Op;

struct Fault {
    const char* what;
    Op op;
    int err;  // opens and creates
    bool ioError;
};

const Fault kFaults[] = {
    {"open: no space left", Op::Open, kDiskFull, false},
    {"open: input/output error", Op::Open, kIoError, false},
    {"create: no space left", Op::Create, kDiskFull, false},
    {"create: input/output error", Op::Create, kIoError, false},
    {"short read", Op::Read, 0, false},
    {"read: input/output error", Op::Read, 0, true},
    {"write: disk full", Op::Write, 0, false},
    {"write: input/output error", Op::Write, 0, true},
};

// Which step of a command the n-th call of an operation belongs to (n counted from 1).
constexpr int kContainer = -1;  // opening or copying the chosen container, before any row
constexpr int kIndex = -2;      // writing the folder's index, after every row
using CallSteps = std::map<Op, std::vector<int>>;

std::string exportName(int row, ContainerKind kind) {
    char name[16];
    std::snprintf(name, sizeof name, "%.4d%s", row, kind == ContainerKind::Text ? ".txt" : ".pcx");
    return name;
}

bool isPrefix(const std::string& part, const std::string& whole) {
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

class FaultInjection : public ::testing::Test {
protected:
    // Runs the Open command on `name` holding `bytes` with the n-th call of the fault's
    // operation failing, until a run completes without the fault being injected. `steps` says
    // which row each call serves; every failure is checked against a run without faults.
    void openFailingEachCall(const std::string& name, const std::string& bytes,
                             const CallSteps& steps) {
        const std::string path = program.put("in/" + name, bytes);
        const ContainerKind kind = kindOfFileName(name);

        // The reference: what a complete Open lists, exports and traces.
        ItemTable full;
        std::string fullTrace;
        {
            SourceHandle held;
            openContainer(path, program.folders(), full, fullTrace, held);
        }
        std::vector<std::optional<std::string>> fullExports;
        for (std::size_t r = 0; r < full.rows.size(); ++r) {
            const auto file = program.exportPath(exportName(static_cast<int>(r), kind));
            fullExports.push_back(std::filesystem::exists(file) ? std::optional(readFile(file))
                                                                : std::nullopt);
        }

        for (const Fault& fault : kFaults) {
            const std::vector<int>& rowOfCall = steps.at(fault.op);
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message() << fault.what << ", call " << n);
                std::filesystem::remove_all(program.root() / "dat");
                std::filesystem::create_directory(program.root() / "dat");
                ItemTable table;
                std::string trace = "old";
                SourceHandle source;
                FaultyFileSystem fs;
                fs.failNth(fault.op, n, fault.err, fault.ioError);
                const int descriptors = openDescriptorCount();

                std::string message;
                try {
                    openContainer(path, program.folders(), table, trace, source, fs);
                } catch (const ResError& error) {
                    message = error.what();
                }

                EXPECT_EQ(readFile(path), bytes);
                EXPECT_EQ(openDescriptorCount(), descriptors + (source ? 1 : 0));
                if (!fs.fired()) {
                    EXPECT_EQ(message, "");
                    EXPECT_EQ(static_cast<std::size_t>(n), rowOfCall.size() + 1);
                    break;
                }
                ASSERT_LE(static_cast<std::size_t>(n), rowOfCall.size());
                const int row = rowOfCall[static_cast<std::size_t>(n - 1)];

                if (row == kContainer) {
                    // Nothing listed, traced or exported; the header labels are set.
                    EXPECT_EQ(message, fault.op == Op::Open ? cannotOpenFile(path, fault.err).what()
                                                            : std::string(kStreamReadError));
                    EXPECT_EQ(source != nullptr, fault.op != Op::Open);
                    EXPECT_TRUE(table.headerLabelled);
                    EXPECT_EQ(table.rows.size(), 1u);
                    EXPECT_EQ(trace, "old");
                    EXPECT_TRUE(std::filesystem::is_empty(program.root() / "dat"));
                    continue;
                }
                if (row == kIndex) {
                    // Every row is exported and filled; the index alone is not written.
                    const auto index = program.exportPath(kExportIndexName);
                    EXPECT_EQ(message, fault.op == Op::Create
                                           ? cannotCreateFile(index.string(), fault.err).what()
                                           : std::string(kStreamWriteError));
                    EXPECT_EQ(textsOf(table), textsOf(full));
                    for (std::size_t r = 0; r < full.rows.size(); ++r) {
                        if (fullExports[r]) {
                            EXPECT_EQ(readFile(program.exportPath(
                                          exportName(static_cast<int>(r), kind))),
                                      *fullExports[r]);
                        }
                    }
                    continue;
                }

                const auto file = program.exportPath(exportName(row, kind));
                const std::map<Op, std::string> messages = {
                    {Op::Open, cannotOpenFile(program.folders().paletteFile, fault.err).what()},
                    {Op::Create, cannotCreateFile(file.string(), fault.err).what()},
                    {Op::Read, kStreamReadError},
                    {Op::Write, kStreamWriteError},
                };
                EXPECT_EQ(message, messages.at(fault.op));
                EXPECT_EQ(trace, fullTrace);
                EXPECT_EQ(numbersOf(table), numbersOf(full));
                // Rows before the failing one are exported and have their text; it and the
                // rows after it have none, and no export file is made after it.
                for (std::size_t r = 0; r < table.rows.size(); ++r) {
                    const auto other = program.exportPath(exportName(static_cast<int>(r), kind));
                    if (static_cast<int>(r) < row) {
                        EXPECT_EQ(table.rows[r].text, full.rows[r].text) << "row " << r;
                        if (fullExports[r]) {
                            EXPECT_EQ(readFile(other), *fullExports[r]);
                        }
                    } else {
                        EXPECT_EQ(table.rows[r].text, "") << "row " << r;
                        if (static_cast<int>(r) > row) {
                            EXPECT_FALSE(std::filesystem::exists(other)) << "row " << r;
                        }
                    }
                }
                // The failing row's file keeps what was copied before the failure.
                if (fault.op == Op::Create) {
                    EXPECT_FALSE(std::filesystem::exists(file));
                } else {
                    const std::string left = readFile(file);
                    EXPECT_TRUE(isPrefix(left, *fullExports[static_cast<std::size_t>(row)]));
                    EXPECT_LT(left.size(), fullExports[static_cast<std::size_t>(row)]->size());
                    if (fault.op == Op::Read) {
                        const auto itemSize =
                            static_cast<std::size_t>(full.rows[static_cast<std::size_t>(row)].size);
                        EXPECT_TRUE(left.size() % kExportBlockSize == 0 || left.size() == itemSize);
                    }
                }
            }
        }
    }

    ProgramFolder program;
};

TEST_F(FaultInjection, OpenOfATextContainer) {
    // Item 1 takes two export blocks.
    const std::string big(kExportBlockSize + 100, 'b');
    // Calls in order: opening the container and copying it, then per row a create, a read of
    // each of its blocks that the block before did not bring along (one read of a block's
    // length serves the small items after it: row 2 comes with row 1's last block), and a
    // write per block.
    openFailingEachCall("gametext.res", textContainer({"Hello", big, "end"}),
                        {{Op::Open, {kContainer}},
                         {Op::Create, {0, 1, 2, kIndex}},
                         {Op::Read, {kContainer, 0, 1, 1}},
                         {Op::Write, {0, 1, 1, 2, kIndex}}});
}

TEST_F(FaultInjection, OpenOfAnImageContainer) {
    // Item 1 is a single byte: no file, no palette. Item 2 takes two blocks.
    const std::string picture(1000, '\x11');
    const std::string big(kExportBlockSize + 100, '\x22');
    const std::string items = picture + "x" + big;
    const auto bytes =
        containerBytes(9, 22, {0, 1000, 1001, static_cast<std::int32_t>(items.size())}, items);
    // Per exported row: a create, the item's reads and writes, then the palette. The first
    // image opens and reads the palette and writes it on its own; later ones write their last
    // block and the kept palette at once. At the end the folder's index.
    openFailingEachCall("gamepic.res", bytes,
                        {{Op::Open, {kContainer, 0}},
                         {Op::Create, {0, 2, kIndex}},
                         {Op::Read, {kContainer, 0, 0, 2, 2}},
                         {Op::Write, {0, 0, 2, 2, kIndex}}});
}

// The names in the export folder, to see that a failed Save leaves no temporary file behind.
std::vector<std::string> exportFolderNames(const ProgramFolder& program) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(program.root() / "dat")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FaultInjection, Save) {
    // Item 1 is written straight through rather than in the buffered piece.
    const std::vector<std::string> texts = {"Hello", std::string((1 << 20) + 5, 'w'), "end"};
    const std::string original = textContainer(texts);
    const std::string path = program.put("in/gametext.res", original);
    const std::string output = program.exportPath("gametext.res").string();
    std::vector<std::string> edited = texts;
    edited[0] = "Hi";
    const std::string expected = textContainer(edited) + '\0';

    // Calls in order: create the output, open the source again, read its header and offset
    // table to check it is the one listed, read and write the three header fields (one read,
    // one write), then write the entries, the large text, and the rest; then the commit that
    // puts the output in place.
    std::vector<Fault> faults(std::begin(kFaults), std::end(kFaults));
    faults.push_back({"commit: sync fails", Op::Commit, 0, false});
    const std::map<Op, int> calls = {
        {Op::Create, 1}, {Op::Open, 1}, {Op::Read, 2}, {Op::Write, 4}, {Op::Commit, 1}};
    // Whatever fails, the output is the earlier one, whole, or is not there if there was none.
    for (const std::optional<std::string>& earlier :
         {std::optional<std::string>(), std::optional<std::string>("earlier good output")}) {
        for (const Fault& fault : faults) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message() << fault.what << ", call " << n << ", "
                                                << (earlier ? "earlier output" : "no output"));
                ItemTable table;
                std::string trace;
                SourceHandle source;
                openContainer(path, program.folders(), table, trace, source);
                table.rows[0].text = "Hi";
                const ItemTable listed = table;
                std::filesystem::remove(output);
                if (earlier) writeFile(output, *earlier);
                const std::vector<std::string> namesBefore = exportFolderNames(program);
                const InputFile* held = source.get();
                FaultyFileSystem fs;
                fs.failNth(fault.op, n, fault.err, fault.ioError);
                const int descriptors = openDescriptorCount();

                std::string message;
                try {
                    saveContainer(path, program.folders(), table, source, fs);
                } catch (const ResError& error) {
                    message = error.what();
                }

                EXPECT_EQ(readFile(path), original);
                EXPECT_EQ(openDescriptorCount(), descriptors);  // still only the held source
                ASSERT_NE(source, nullptr);
                EXPECT_EQ(source->path(), path);
                if (!fs.fired()) {
                    EXPECT_EQ(message, "");
                    EXPECT_EQ(n, calls.at(fault.op) + 1);
                    EXPECT_EQ(readFile(output), expected);
                    break;
                }
                ASSERT_LE(n, calls.at(fault.op));

                // The earlier output stays whole, and no part of the new one is left anywhere.
                EXPECT_EQ(exportFolderNames(program), namesBefore);
                if (earlier) {
                    EXPECT_EQ(readFile(output), *earlier);
                } else {
                    EXPECT_FALSE(std::filesystem::exists(output));
                }

                // The new layout is in the table once the header fields are copied.
                const bool relaidOut = (fault.op == Op::Write && n > 1) || fault.op == Op::Commit;
                if (relaidOut) {
                    EXPECT_TRUE(table.textsTerminated);
                    EXPECT_EQ(textsOf(table)[0], std::string("Hi\0", 3));
                } else {
                    EXPECT_EQ(numbersOf(table), numbersOf(listed));
                    EXPECT_EQ(textsOf(table), textsOf(listed));
                }
                switch (fault.op) {
                    case Op::Create:
                        EXPECT_EQ(message, cannotCreateFile(output, fault.err).what());
                        EXPECT_EQ(source.get(), held);
                        break;
                    case Op::Open:
                        EXPECT_EQ(message, cannotOpenFile(path, fault.err).what());
                        EXPECT_EQ(source.get(), held);
                        break;
                    case Op::Read:
                        EXPECT_EQ(message, kStreamReadError);
                        break;
                    case Op::Write:
                    case Op::Commit:
                        EXPECT_EQ(message, kStreamWriteError);
                        break;
                }

                // A retry without the fault writes the whole container; no text gets a second
                // zero.
                ASSERT_EQ(saveContainer(path, program.folders(), table, source), output);
                EXPECT_EQ(readFile(output), expected);
            }
        }
    }
}

}  // namespace
}  // namespace zarn::test
