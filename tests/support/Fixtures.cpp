#include "Fixtures.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <fstream>
#include <iterator>
#include <random>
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

std::string imageContainer(const std::vector<std::string>& items, const std::string& trailing) {
    std::vector<std::int32_t> entries{0};
    std::string bytes;
    for (const std::string& item : items) {
        bytes += item;
        entries.push_back(static_cast<std::int32_t>(bytes.size()));
    }
    const auto dataStart = static_cast<std::int32_t>(10 + 4 * items.size());
    return containerBytes(0x0302, dataStart, entries, bytes + trailing);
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
    // A folder of a random name that did not exist before (tests run in parallel).
    std::random_device random;
    const auto temp = std::filesystem::temp_directory_path();
    // A name can be refused for a moment (on Windows one whose folder is still being deleted):
    // the next name is tried, and only when none works does the test fail, saying why.
    std::error_code lastError;
    for (int attempt = 0; root_.empty(); ++attempt) {
        if (attempt == 100) {
            throw std::runtime_error("cannot make a temporary folder in " + temp.string() + ": " +
                                     lastError.message());
        }
        const auto candidate = temp / ("zarn-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, lastError)) root_ = candidate;
    }
    std::filesystem::create_directory(root_ / "dat");
    palette_ = pcxPalette();
    writeFile(root_ / "palette.bin", palette_);
}

ProgramFolder::~ProgramFolder() {
    // Nothing may leave a destructor: the program would end before the test reports anything.
    try {
        std::error_code ignored;
        std::filesystem::permissions(root_ / "dat", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root_, ignored);
    } catch (...) {
    }
}

std::string ProgramFolder::put(const std::string& relativePath, const std::string& bytes) const {
    const auto path = root_ / relativePath;
    std::filesystem::create_directories(path.parent_path());
    writeFile(path, bytes);
    return path.lexically_normal().make_preferred().string();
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
#ifdef _WIN32
    // Only disk files count: the runtime opens other handles (events, keys, the console) when
    // it first needs them. Handles are probed one by one in this process: listing every
    // process's handles through NtQuerySystemInformation crashed Wine's server while other
    // programs started and ended beside the test.
    int count = 0;
    for (std::uintptr_t value = 4; value < 4096; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        DWORD flags = 0;
        if (::GetHandleInformation(handle, &flags) && ::GetFileType(handle) == FILE_TYPE_DISK) {
            ++count;
        }
    }
    return count;
#else
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
#endif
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
