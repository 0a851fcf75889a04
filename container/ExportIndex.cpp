/*
 * Keeps a small text index in the export folder that ties its files to the container they came
 * from. During an export, ExportIndexFile's constructor empties an index already there and gathers
 * the new data, and finish() writes it. Later, readFolderIndex turns the file into a state and its
 * contents, and foreignFolderReason weighs these against what identifyContainer finds in the
 * container at hand. formatExportIndex and parseIndex must agree on the line format.
 */
#include "ExportIndex.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "Commands.h"
#include "ContainerSteps.h"
#include "ResError.h"

namespace zarn {

namespace {

// parseIndex compares the first line with this in full, so changing the text makes every index
// already written unreadable.
constexpr std::string_view kFirstLine = "zarn export index 1";

// Files larger than this are never a picture the decoder takes; their fingerprint is not taken.
constexpr std::int64_t kLargestFingerprinted = std::int64_t{64} << 20;

std::string hex64(std::uint64_t value) {
    // Sixteen digits and the terminating zero. Leading zeros are kept: 255 gives 00000000000000ff.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

// The whole text must be the number: "12x", an empty word and a value too large for Number all
// fail.
template <typename Number>
bool parseNumber(std::string_view text, Number& value, int base = 10) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The next blank-separated word of `line`, taken off its front.
std::string_view nextWord(std::string_view& line) {
    const auto start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    // With no further blank, find gives npos and the minimum takes the rest of the line as the
    // word.
    const auto end = std::min(line.find(' '), line.size());
    const std::string_view word = line.substr(0, end);
    line.remove_prefix(end);
    return word;
}

// Succeeds only when the first line matches and a container line is present; other keys may be
// missing and then leave their fields untouched. A repeated key overwrites the earlier value,
// except leftover, which adds an entry. After a failure the index may be partly filled.
bool parseIndex(std::string_view text, ExportIndex& index) {
    bool first = true;
    bool named = false;
    while (!text.empty()) {
        const auto end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack its '\n'; then end + 1 would lie past the end, which
        // remove_prefix does not allow.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (first) {
            if (line != kFirstLine) return false;
            first = false;
            continue;
        }
        if (line.empty()) continue;
        const std::string_view key = nextWord(line);
        if (key == "container") {
            // The rest of the line: a file name may hold blanks.
            index.container.name = std::string(line.substr(std::min<std::size_t>(1, line.size())));
            named = true;
        } else if (key == "size") {
            if (!parseNumber(nextWord(line), index.container.size)) return false;
        } else if (key == "header") {
            if (!parseNumber(nextWord(line), index.container.header, 16)) return false;
        } else if (key == "items") {
            if (!parseNumber(nextWord(line), index.items)) return false;
        } else if (key == "exported") {
            if (!parseNumber(nextWord(line), index.exported)) return false;
        } else if (key == "leftover") {
            LeftoverFile file;
            // The name is read as one word, which works because the names noted are a number and
            // an extension, without blanks.
            file.name = std::string(nextWord(line));
            if (!parseNumber(nextWord(line), file.size) ||
                !parseNumber(nextWord(line), file.fingerprint, 16))
                return false;
            index.leftovers.push_back(std::move(file));
        }
        // Lines of later versions are passed over.
    }
    return !first && named;
}

}  // namespace

std::uint64_t fingerprintOf(std::string_view bytes) {
    Fingerprint fingerprint;
    fingerprint.add(bytes);
    return fingerprint.value();
}

// The pointer leads into the leftovers vector, so it holds only until that vector changes; null
// means no file of that name was noted.
const LeftoverFile* ExportIndex::leftover(std::string_view fileName) const {
    const auto found = std::find_if(leftovers.begin(), leftovers.end(),
                                    [&](const LeftoverFile& file) { return file.name == fileName; });
    return found == leftovers.end() ? nullptr : &*found;
}

// The container name runs to the end of its line, so it needs no quoting for blanks.
std::string formatExportIndex(const ExportIndex& index) {
    std::string text(kFirstLine);
    text += "\ncontainer " + index.container.name;
    text += "\nsize " + std::to_string(index.container.size);
    text += "\nheader " + hex64(index.container.header);
    text += "\nitems " + std::to_string(index.items);
    text += "\nexported " + std::to_string(index.exported);
    for (const LeftoverFile& file : index.leftovers) {
        text += "\nleftover " + file.name + ' ' + std::to_string(file.size) + ' ' +
                hex64(file.fingerprint);
    }
    text += '\n';
    return text;
}

// Does not let a ResError out: it becomes the Unreadable state, with the path and the reason in
// problem. Without an index file the folder keeps its initial state.
FolderIndex readFolderIndex(const std::string& folderPrefix, FileSystem& fs) {
    FolderIndex folder;
    const std::string path = folderPrefix + kExportIndexName;
    if (!fs.isFile(path)) return folder;
    try {
        const auto file = fs.openRead(path);
        const std::int64_t size = file->size();
        // An empty file gets its own state before parsing, which would otherwise reject it as not
        // an index.
        if (size == 0) {
            folder.state = FolderIndex::State::Incomplete;
            return folder;
        }
        // Checked before the buffer is allocated, so a huge file under the index's name costs no
        // memory.
        if (size > kLargestFingerprinted) throw ResError("it is too large for an index");
        std::string text(static_cast<std::size_t>(size), '\0');
        if (file->readAt(0, text.data(), text.size()) != text.size())
            throw ResError(kStreamReadError);
        if (!parseIndex(text, folder.index)) throw ResError("it is not an export index");
        folder.state = FolderIndex::State::Read;
    } catch (const ResError& error) {
        folder.state = FolderIndex::State::Unreadable;
        folder.problem = path + ": " + error.what();
    }
    return folder;
}

ContainerIdentity identifyContainer(InputFile& container) {
    ContainerIdentity identity;
    identity.name = std::string(fileNameOf(container.path()));
    identity.size = container.size();
    // The header fields and as many entries as the data start implies and the file holds.
    std::int64_t length = std::min<std::int64_t>(identity.size, kHeaderFieldsSize);
    // The data start is the four bytes from offset 2, so a file under six bytes has none, and only
    // the bytes it holds are fingerprinted.
    if (identity.size >= 6) {
        unsigned char dataStart[4];
        if (container.readAt(2, dataStart, 4) != 4) throw ResError(kStreamReadError);
        const std::int32_t count = std::max(itemCountFor(readI32(dataStart)), 0);
        // Each entry adds four bytes, so a count of 3 adds 12. The product is taken in 64 bits so
        // that a large count cannot overflow, and the file's size caps the read.
        length = std::min<std::int64_t>(identity.size, kHeaderFieldsSize + std::int64_t{4} * count);
    }
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (container.readAt(0, bytes.data(), bytes.size()) != bytes.size())
        throw ResError(kStreamReadError);
    identity.header = fingerprintOf(bytes);
    return identity;
}

// An empty result means the folder fits the container; otherwise it is the message to show, ending
// in the advice to extract again.
std::string foreignFolderReason(const FolderIndex& folder, const ContainerIdentity& container,
                                const std::string& folderName) {
    const std::string again = "; extract " + container.name + " into it again";
    switch (folder.state) {
        case FolderIndex::State::Missing:
            return {};
        case FolderIndex::State::Incomplete:
            return folderName + ": the export into this folder did not complete (its " +
                   kExportIndexName + " is empty), so its files may belong to another container" +
                   again;
        case FolderIndex::State::Unreadable:
            return folder.problem + again;
        case FolderIndex::State::Read:
            break;
    }
    // A copy under another name is the same container.
    const ContainerIdentity& from = folder.index.container;
    // Size and header fingerprint decide alone; the name only chooses between the messages below.
    if (from.size == container.size && from.header == container.header) return {};
    if (from.name != container.name)
        return folderName + " was exported from " + from.name + ", not from " + container.name +
               " (its " + kExportIndexName + " says so): its pictures belong to another container" +
               again;
    // Here the names agree. With equal sizes the headers must differ, so the message then points
    // to the offset table.
    return folderName + " was exported from another " + from.name + " (" +
           std::to_string(from.size) + " bytes" +
           (from.size == container.size ? ", another offset table" : "") + "; this one has " +
           std::to_string(container.size) + " bytes, its " + kExportIndexName +
           " says): its pictures belong to another container" + again;
}

// Belongs before the items are written, while finish() comes after them. The file system and the
// held source are used again in finish(), so both must live until then.
ExportIndexFile::ExportIndexFile(const std::string& exportFolder, ContainerIdentity container,
                                 ContainerKind kind, const std::vector<ItemRow>& rows,
                                 const InputFile* heldSource, FileSystem& fs)
    : path_(exportFolder + kExportIndexName), heldSource_(heldSource), fs_(fs) {
    // An index of an earlier export no longer tells the truth once the first file is replaced.
    if (fs_.isFile(path_)) fs_.create(path_, heldSource_);
    index_.container = std::move(container);
    index_.items = static_cast<std::int64_t>(rows.size());
    for (const ItemRow& row : rows) {
        if (isExported(kind, row.size)) {
            ++index_.exported;
            continue;
        }
        // A file at an item without a picture is not the export's: note what it is now.
        noteLeftover(exportFolder, exportFileName(row.index, kind));
        // The .png of the same number is noted too, since a picture may lie there under either
        // extension.
        noteLeftover(exportFolder, pngFileName(row.index));
    }
}

// A missing file is not noted. One that is too large or cannot be read in full is still listed,
// with fingerprint 0.
void ExportIndexFile::noteLeftover(const std::string& exportFolder, std::string name) {
    const std::string path = exportFolder + name;
    if (!fs_.isFile(path)) return;
    LeftoverFile leftover{std::move(name), 0, 0};
    try {
        const auto file = fs_.openRead(path);
        leftover.size = file->size();
        if (leftover.size <= kLargestFingerprinted) {
            std::string bytes(static_cast<std::size_t>(leftover.size), '\0');
            if (file->readAt(0, bytes.data(), bytes.size()) == bytes.size())
                leftover.fingerprint = fingerprintOf(bytes);
        }
    } catch (const ResError&) {
        // One that cannot be read cannot be packed either; pack names it then.
    }
    index_.leftovers.push_back(std::move(leftover));
}

// Swaps the last three characters, relying on the image name ending in ".pcx": 0007.pcx becomes
// 0007.png.
std::string pngFileName(std::int32_t index) {
    std::string name = exportFileName(index, ContainerKind::Image);
    name.replace(name.size() - 3, 3, "png");
    return name;
}

// Until this runs, an index emptied by the constructor stays empty and reads back as Incomplete,
// so call it only once the export has succeeded.
void ExportIndexFile::finish() {
    const std::string text = formatExportIndex(index_);
    const auto file = fs_.create(path_, heldSource_);
    file->write(text.data(), text.size());
}

}  // namespace zarn
