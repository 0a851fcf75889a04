// Thousands of random well-formed containers, opened and saved in memory: unedited they come back
// byte for byte up to the end of their last item, then one zero byte; with random edits they
// give exactly the layout that the small model below computes. Seeded: the same cases every run.

#include <gtest/gtest.h>

#include <random>

#include "Fixtures.h"
#include "MemoryFileSystem.h"
#include "ResError.h"

namespace zarn::test {
namespace {

// std::mt19937's output is fixed by the standard; the distributions are not, so they are not
// used.
class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t below(std::uint32_t bound) {
        return static_cast<std::uint32_t>(engine_() % bound);
    }
    bool percent(std::uint32_t chance) { return below(100) < chance; }
    std::string bytes(std::size_t count) {
        std::string out(count, '\0');
        for (char& c : out) c = static_cast<char>(below(256));  // zero bytes included
        return out;
    }
    // Mostly short texts, now and then a long one.
    std::string text() { return bytes(percent(5) ? below(2000) : below(24)); }

private:
    std::mt19937 engine_;
};

void putLe(std::string& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A well-formed container: its header fields, texts, and what may differ from the usual form.
struct Container {
    std::uint16_t typeCode = 0;
    std::uint32_t entry0 = 0;
    std::size_t gap = 0;  // bytes between the offset table and item 0 (data start 10 + 4N + gap)
    std::vector<std::string> texts;
    std::string trailing;  // bytes after the last item

    std::uint32_t dataStart() const {
        return static_cast<std::uint32_t>(10 + 4 * texts.size() + gap);
    }

    std::string bytes(Random& random) const {
        std::string out;
        putLe(out, typeCode, 2);
        putLe(out, dataStart(), 4);
        putLe(out, entry0, 4);
        std::uint32_t end = 0;
        for (const std::string& text : texts) {
            end += static_cast<std::uint32_t>(text.size() + 1);
            putLe(out, end, 4);
        }
        out += random.bytes(gap);
        for (const std::string& text : texts) out += text + '\0';
        return out + trailing;
    }
};

Container randomContainer(Random& random) {
    Container c;
    c.typeCode = static_cast<std::uint16_t>(random.below(65536));
    c.entry0 = random.percent(80) ? 0 : static_cast<std::uint32_t>(random.below(UINT32_MAX));
    // A gap below 4 bytes keeps the item count of the data start.
    c.gap = random.percent(75) ? 0 : 1 + random.below(3);
    const std::size_t count = random.percent(20) ? random.below(4) : random.below(300);
    for (std::size_t k = 0; k < count; ++k) c.texts.push_back(random.text());
    if (random.percent(50)) c.trailing = random.bytes(1 + random.below(40));
    return c;
}

// What Save writes for the container with these texts: the header fields copied, the entries
// of the items laid out back to back from relative offset 0, the zero-terminated texts and one
// zero byte. Also the rows the table shows afterwards.
struct Saved {
    std::string bytes;
    std::vector<RowNumbers> rows;
};

Saved model(const Container& c, const std::vector<std::string>& texts) {
    Saved saved;
    putLe(saved.bytes, c.typeCode, 2);
    putLe(saved.bytes, c.dataStart(), 4);
    putLe(saved.bytes, c.entry0, 4);
    std::uint32_t offset = 0;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const auto size = static_cast<std::uint32_t>(texts[k].size() + 1);
        const auto index = static_cast<std::int32_t>(k);
        const auto position = static_cast<std::int32_t>(c.dataStart() + offset);
        saved.rows.push_back(
            {index,
             k == 0 ? static_cast<std::int32_t>(c.dataStart()) : static_cast<std::int32_t>(offset),
             position, static_cast<std::int32_t>(size)});
        offset += size;
        putLe(saved.bytes, offset, 4);  // the start of the next item, the end entry last
    }
    for (const std::string& text : texts) saved.bytes += text + '\0';
    saved.bytes += '\0';
    return saved;
}

TEST(RoundTripProperty, RandomContainersSaveToExactlyTheModelsBytes) {
    Random random(20240611);
    for (int run = 0; run < 1500; ++run) {
        const Container c = randomContainer(random);
        const std::string bytes = c.bytes(random);
        SCOPED_TRACE(testing::Message() << "run " << run << ", " << c.texts.size() << " items, gap "
                                        << c.gap << ", " << c.trailing.size() << " trailing");
        MemoryFileSystem fs;
        const ProgramFolders folders = memoryProgram(fs);
        const std::string path = "/games/gametext.res";
        fs.put(path, bytes);
        ItemTable table;
        std::string trace;
        SourceHandle source;

        ASSERT_NO_THROW(openContainer(path, folders, table, trace, source, fs));
        ASSERT_EQ(textsOf(table), c.texts);

        std::vector<std::string> texts = c.texts;
        const bool edit = run % 2 == 1;
        if (edit) {
            for (std::size_t k = 0; k < texts.size(); ++k) {
                if (random.percent(30)) texts[k] = table.rows[k].text = random.text();
            }
        }
        const std::string output = saveContainer(path, folders, table, source, fs);

        const Saved expected = model(c, texts);
        const std::string written = *fs.contents(output);
        ASSERT_EQ(written, expected.bytes);
        if (!edit && c.gap == 0) {
            // Byte for byte up to the end of the last item, then one zero byte.
            ASSERT_EQ(written, bytes.substr(0, bytes.size() - c.trailing.size()) + '\0');
        }
        ASSERT_EQ(numbersOf(table), expected.rows);
        for (std::size_t k = 0; k < texts.size(); ++k)
            ASSERT_EQ(table.rows[k].text, texts[k] + '\0');
        ASSERT_EQ(fs.contents(path), bytes);
        source.reset();
        ASSERT_EQ(fs.openFiles(), 0);
    }
}

}  // namespace
}  // namespace zarn::test
