#include "Fixtures.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "ResFormat.h"

namespace zarn::test {

std::string containerBytes(std::uint16_t typeCode, std::int32_t dataStart,
                           const std::vector<std::int32_t>& entries, const std::string& items) {
    std::string bytes;
    bytes += static_cast<char>(typeCode & 0xFF);
    bytes += static_cast<char>(typeCode >> 8);
    appendI32(bytes, dataStart);
    for (const std::int32_t entry : entries) appendI32(bytes, entry);
    return bytes + items;
}

std::string textContainer(const std::vector<std::string>& texts, std::uint16_t typeCode) {
    std::vector<std::int32_t> entries{0};
    std::string items;
    for (const std::string& text : texts) {
        items += text;
        items += '\0';
        entries.push_back(static_cast<std::int32_t>(items.size()));
    }
    const auto dataStart = static_cast<std::int32_t>(10 + 4 * texts.size());
    return containerBytes(typeCode, dataStart, entries, items);
}

std::string pcxPalette() {
    static const std::string palette = [] {
        std::string bytes(1, '\x0C');
        for (int i = 0; i < 256; ++i) bytes += std::string(3, static_cast<char>(i));
        return bytes;
    }();
    return palette;
}

ProgramFolders memoryProgram(MemoryFileSystem& fs) {
    const ProgramFolders folders = ProgramFolders::at("/zarn");
    fs.addFolder(folders.exportFolder);
    fs.put(folders.paletteFile, pcxPalette());
    return folders;
}

ProgramFolder::ProgramFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zarn-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    std::filesystem::create_directory(root_ / "dat");
    palette_ = pcxPalette();
    writeFile(root_ / "palette.bin", palette_);
}

ProgramFolder::~ProgramFolder() {
    std::error_code ignored;
    std::filesystem::permissions(root_ / "dat", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
}

std::string ProgramFolder::put(const std::string& relativePath, const std::string& bytes) const {
    const auto path = root_ / relativePath;
    std::filesystem::create_directories(path.parent_path());
    writeFile(path, bytes);
    return path.string();
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

int openDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

std::vector<RowNumbers> numbersOf(const ItemTable& table) {
    std::vector<RowNumbers> numbers;
    for (const ItemRow& row : table.rows) {
        numbers.push_back({row.index, row.offset, row.position, row.size});
    }
    return numbers;
}

std::vector<std::string> textsOf(const ItemTable& table) {
    std::vector<std::string> texts;
    for (const ItemRow& row : table.rows) texts.push_back(row.text);
    return texts;
}

}  // namespace zarn::test
