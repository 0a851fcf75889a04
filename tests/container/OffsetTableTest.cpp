#include <gtest/gtest.h>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "OffsetTable.h"
#include "ResError.h"

namespace zarn::test {
namespace {

// The header fields and offset table read from a file (through a file system in memory).
struct FromFile {
    explicit FromFile(const std::string& bytes) {
        fs.put("/c.res", bytes);
        file = fs.openRead("/c.res");
    }
    MemoryFileSystem fs;
    std::unique_ptr<InputFile> file;
};

// The container with data start 22 (three items), cut at every length that changes what can
// be read: both readers see the same fields and rows.
TEST(OffsetTable, FileAndMemoryReadTheSameAsFarAsTheBytesGo) {
    const std::string whole =
        containerBytes(0x0201, 22, {0, 4, 9, 15}, std::string("abc\0defg\0hijkl\0", 15));
    struct Case {
        std::size_t length;
        bool typeCode, dataStart, complete;
    };
    const Case cases[] = {
        {0, false, false, false},  {1, false, false, false}, {2, true, false, false},
        {5, true, false, false},   {6, true, true, false},   {9, true, true, false},
        {10, true, true, false},   {21, true, true, false},  {22, true, true, true},
        {whole.size(), true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string bytes = whole.substr(0, c.length);
        FromFile file(bytes);
        const OffsetTable fromFile(*file.file);
        const OffsetTable fromMemory{std::string_view(bytes)};
        for (const OffsetTable* table : {&fromFile, &fromMemory}) {
            EXPECT_EQ(table->hasTypeCode(), c.typeCode);
            EXPECT_EQ(table->hasDataStart(), c.dataStart);
            EXPECT_EQ(table->complete(), c.complete);
            if (c.typeCode) {
                EXPECT_EQ(table->typeCode(), 513);
            }
            if (!c.dataStart) continue;
            EXPECT_EQ(table->dataStart(), 22);
            EXPECT_EQ(table->itemCount(), 3);
            EXPECT_EQ(table->size(), 22);
            const ItemRow first = table->row(0);
            EXPECT_EQ(first.has(ItemRow::SizeCell), c.complete);
            if (!c.complete) continue;
            const std::vector<RowNumbers> expected = {{0, 22, 22, 4}, {1, 4, 26, 5}, {2, 9, 31, 6}};
            for (std::size_t r = 0; r < expected.size(); ++r) {
                ItemTable one;
                one.rows = {table->row(r)};
                EXPECT_EQ(numbersOf(one), std::vector<RowNumbers>{expected[r]}) << "row " << r;
            }
            EXPECT_EQ(table->entry(3), 15);  // the end entry
        }
    }
}

// A data start that implies more entries than the file holds: the file reader reads the header
// fields only, and allocates nothing for the entries.
TEST(OffsetTable, AHostileDataStartCostsNoRead) {
    class CountingInput final : public InputFile {
    public:
        explicit CountingInput(std::string bytes) : bytes_(std::move(bytes)) {}
        const std::string& path() const override { return path_; }
        FileIdentity identity() const override { return {}; }
        std::int64_t size() override { return static_cast<std::int64_t>(bytes_.size()); }
        std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) override {
            ++reads;
            largest = std::max(largest, count);
            const auto from = std::min(static_cast<std::size_t>(offset), bytes_.size());
            const std::size_t n = std::min(count, bytes_.size() - from);
            bytes_.copy(static_cast<char*>(buffer), n, from);
            return n;
        }
        int reads = 0;
        std::size_t largest = 0;

    private:
        std::string bytes_;
        std::string path_ = "hostile.res";
    };
    CountingInput file(containerBytes(1, INT32_MAX, {0, 4}, "abcd"));
    const OffsetTable table(file);
    EXPECT_FALSE(table.complete());
    EXPECT_EQ(table.itemCount(), 536870909);
    EXPECT_EQ(file.reads, 1);
    EXPECT_EQ(file.largest, 10u);
    EXPECT_FALSE(table.row(0).has(ItemRow::SizeCell));
}

}  // namespace
}  // namespace zarn::test
