#include "PictureReplacement.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>

#include "Commands.h"
#include "ContainerSteps.h"
#include "ExportIndex.h"
#include "PcxImage.h"
#include "PictureImport.h"
#include "ResFormat.h"

namespace zarn {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes of the source are copied in pieces of this size: an item of a gigabyte needs no copy
// of itself in memory.
constexpr std::int64_t kCopyPiece = std::int64_t{1} << 20;

// The last byte position a container can address: offsets and positions are signed 32-bit.
constexpr std::int64_t kLargestPosition = INT32_MAX;

Bytes readRange(InputFile& file, std::int64_t offset, std::int64_t count) {
    if (offset < 0 || count < 0 || count > file.size() - offset) throw ResError(kStreamReadError);
    Bytes bytes(static_cast<std::size_t>(count));
    if (file.readAt(offset, bytes.data(), bytes.size()) != bytes.size())
        throw ResError(kStreamReadError);
    return bytes;
}

void copyRange(InputFile& from, std::int64_t offset, std::int64_t count, OutputFile& to) {
    while (count > 0) {
        const std::int64_t piece = std::min(count, kCopyPiece);
        const Bytes bytes = readRange(from, offset, piece);
        to.write(bytes.data(), bytes.size());
        offset += piece;
        count -= piece;
    }
}

std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The folder's picture files by the item they are for: "0003.pcx", "0003.PNG", "12345.png"
// under the item's name as the export writes it ("0003", "12345").
std::map<std::string, std::vector<std::string>> picturesIn(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code failed;
    // UTF-8, as every path in the program (on Windows a narrow path would be the ANSI page's).
    const fs::path where =
        folder.empty() ? fs::path(".") : fs::path(std::u8string(folder.begin(), folder.end()));
    const fs::file_status status = fs::status(where, failed);
    if (!fs::exists(status)) throw ResError(folder + ": no such folder");
    if (!fs::is_directory(status)) throw ResError(folder + " is not a folder");
    std::map<std::string, std::vector<std::string>> pictures;
    for (fs::directory_iterator entry(where, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        const std::u8string utf8 = entry->path().filename().u8string();
        const std::string name(utf8.begin(), utf8.end());
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || dot < 4) continue;
        const std::string extension = lowered(name.substr(dot));
        if (extension != ".pcx" && extension != ".png") continue;
        const std::string stem = name.substr(0, dot);
        if (!std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        pictures[stem].push_back(name);
    }
    if (failed) throw ResError(folder + ": cannot list the folder: " + failed.message());
    for (auto& [stem, names] : pictures) std::sort(names.begin(), names.end());
    return pictures;
}

// The stem the export gives item `index`: its index in at least four digits.
std::string stemOf(std::int32_t index) {
    const std::string name = exportFileName(index, ContainerKind::Image);
    return name.substr(0, name.size() - 4);
}

bool isPng(const std::string& name) { return lowered(name.substr(name.size() - 4)) == ".png"; }

// What a folder entry is that could not be opened as a file, for the line that names it.
std::string whyUnreadable(const std::string& path, const ResError& error) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::file_status target = fs::status(path, failed);
    if (failed && failed != std::errc::no_such_file_or_directory) return error.what();
    if (!fs::exists(target)) {
        if (fs::is_symlink(fs::symlink_status(path, failed)))
            return path + " is a symbolic link to " + fs::read_symlink(path, failed).string() +
                   ", which does not exist";
        return path + " is missing";
    }
    if (fs::is_directory(target)) return path + " is a folder, not a file";
    if (fs::is_fifo(target)) return path + " is a pipe (FIFO), not a file";
    if (fs::is_block_file(target) || fs::is_character_file(target))
        return path + " is a device, not a file";
    if (fs::is_socket(target)) return path + " is a socket, not a file";
    return error.what();
}

// A picture file read once, as it is when read: the bytes checked are the bytes written.
// Empty, with `problem` set, where the file cannot be used.
std::optional<Bytes> readPictureFile(const std::string& path, FileSystem& fs,
                                     const std::function<void(const InputFile&)>& fileRead,
                                     std::string& problem) {
    try {
        const auto file = fs.openRead(path);
        if (fileRead) fileRead(*file);
        // Refused before anything is read or allocated: no image the decoder takes is larger.
        const std::int64_t size = file->size();
        if (size > kMaxImageFileBytes) {
            problem = path + " is " + grouped(size) + " bytes, more than the " +
                      grouped(kMaxImageFileBytes) + " an image file may have";
            return std::nullopt;
        }
        Bytes bytes(static_cast<std::size_t>(size));
        if (file->readAt(0, bytes.data(), bytes.size()) != bytes.size() || file->size() != size) {
            problem = path + " changed while it was read (another program is writing it?); " +
                      "save it again once it is written";
            return std::nullopt;
        }
        return bytes;
    } catch (const ResError& error) {
        problem = whyUnreadable(path, error);
        return std::nullopt;
    }
}

std::string dimensions(int width, int height) {
    return std::to_string(width) + "\u00D7" + std::to_string(height);
}

// The width and height of an item as the export writes it, or nothing when it does not decode.
std::optional<std::pair<int, int>> sizeOfItem(std::span<const std::uint8_t> item,
                                              const Bytes& palette) {
    try {
        requireHeaderInItem(item.size());
        Bytes file(item.begin(), item.end());
        file.insert(file.end(), palette.begin(), palette.end());
        PcxReader reader(file);
        return std::pair{reader.header().width, reader.header().height};
    } catch (const ImageError&) {
        return std::nullopt;
    }
}

// An 8-bit PCX file as the export writes it (the item's bytes, then the game's palette) that
// decodes: its item bytes go in as they are, as an image editor that keeps the palette saved
// them. Anything else is left to importPicture.
std::optional<ImportedPicture> pictureAsSaved(const std::string& path, const Bytes& file,
                                              const Bytes& palette, const Bytes& original) {
    if (isPng(path) || file.size() < palette.size() ||
        !std::equal(palette.begin(), palette.end(), file.end() - std::ssize(palette)))
        return std::nullopt;
    const std::size_t itemSize = file.size() - palette.size();
    try {
        requireHeaderInItem(itemSize);
        PcxReader reader(file);
        if (reader.header().bitsPerPixel != 8 || reader.header().planes != 1) return std::nullopt;
        // Read row by row into one row's room: the pixels themselves are not needed.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(reader.header().width));
        for (int y = 0; y < reader.header().height; ++y) reader.readRow(row.data());
        ImportedPicture picture;
        picture.itemBytes.assign(file.begin(),
                                 file.begin() + std::ssize(file) - std::ssize(palette));
        picture.width = reader.header().width;
        picture.height = reader.header().height;
        if (const auto before = sizeOfItem(original, palette)) {
            picture.originalWidth = before->first;
            picture.originalHeight = before->second;
        }
        picture.fileType = "8-bit PCX";
        return picture;
    } catch (const ImageError&) {
        return std::nullopt;  // importPicture names the reason with the file type
    }
}

// The picture of `path` as an item, or a problem line naming the file and its type: any picture
// importPicture reads, each colour one of the palette's (or mapped to the nearest one).
std::optional<ImportedPicture> pictureFrom(const std::string& path, const Bytes& file,
                                           const Bytes& palette, const Bytes& original,
                                           const std::string& paletteName,
                                           const PictureOptions& options, std::string& problem) {
    if (auto saved = pictureAsSaved(path, file, palette, original)) return saved;
    try {
        PictureImportOptions importing;
        importing.nearest = options.nearest;
        return importPicture(file, palette, original, importing);
    } catch (const ImageError& e) {
        problem = path + ": " + e.what();
    } catch (const std::invalid_argument&) {
        throw ResError(paletteName + ": not a palette of 256 colours (" +
                       std::to_string(palette.size()) +
                       " bytes; the game's palette is 0x0C and 256 RGB triples, 769 bytes)");
    }
    return std::nullopt;
}

}  // namespace

PictureRebuild planPictureRebuild(InputFile& source, const ContainerItems& items,
                                  const std::string& folder, const Bytes& palette,
                                  const std::string& paletteName, const PictureOptions& options,
                                  FileSystem& fs,
                                  const std::function<void(const InputFile&)>& fileRead) {
    const auto count = static_cast<std::int64_t>(items.count);
    std::int32_t dataStart = 0;
    {
        unsigned char bytes[4];
        if (source.readAt(2, bytes, 4) != 4) throw ResError(kStreamReadError);
        dataStart = readI32(bytes);
    }
    if (count > 0 && dataStart != 10 + 4 * count)
        throw ResError("its data start " + std::to_string(dataStart) +
                       " is not the header's length 10 + 4 x " + std::to_string(count) +
                       ": a rebuilt container's header would not describe it");

    const std::string prefix =
        folder.empty() || isPathSeparator(folder.back()) ? folder : folder + kPathSeparator;
    const std::map<std::string, std::vector<std::string>> pictures = picturesIn(folder);
    const FolderIndex index = readFolderIndex(prefix, fs);
    const std::string foreign = foreignFolderReason(index, identifyContainer(source), folder);
    if (!foreign.empty()) throw PicturesRefused(foreign + "\nnothing written");

    PictureRebuild rebuild;
    rebuild.sizes.resize(items.count);
    rebuild.replacements.resize(items.count);
    rebuild.itemsEnd = dataStart;
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < items.count; ++i) {
        const ItemRow row = items.row(i);
        if (row.size < 0)
            throw ResError("item " + std::to_string(row.index) + " has a negative size (" +
                           std::to_string(row.size) + "): its offsets decrease");
        rebuild.itemsEnd = std::int64_t{row.position} + row.size;
        rebuild.sizes[i] = row.size;
        const bool hasPicture = isExported(ContainerKind::Image, row.size);
        const auto found = pictures.find(stemOf(row.index));
        if (found == pictures.end()) {
            if (hasPicture) {
                problems.push_back(prefix + exportFileName(row.index, ContainerKind::Image) +
                                   " is missing: item " + std::to_string(row.index) +
                                   " is an image of " + std::to_string(row.size) + " bytes");
            } else {
                ++rebuild.kept;
            }
            continue;
        }
        const std::vector<std::string>& names = found->second;
        if (names.size() > 1) {
            std::string both;
            for (std::size_t n = 0; n < names.size(); ++n)
                both += (n == 0 ? "" : n + 1 == names.size() ? " and " : ", ") + prefix + names[n];
            problems.push_back(both + (names.size() == 2 ? " are both" : " are all") +
                               " pictures of item " + std::to_string(row.index) +
                               "; keep one of them");
            continue;
        }
        const std::string& name = names.front();
        const std::string path = prefix + name;
        std::string problem;
        std::optional<Bytes> file = readPictureFile(path, fs, fileRead, problem);
        if (!file) {
            if (problem == path + " is missing" && hasPicture)
                problem += ": item " + std::to_string(row.index) + " is an image of " +
                           std::to_string(row.size) + " bytes";
            problems.push_back(problem);
            continue;
        }
        if (!hasPicture) {
            // A file that stood there before the export is not a picture for the empty slot.
            const LeftoverFile* before =
                index.state == FolderIndex::State::Read ? index.index.leftover(name) : nullptr;
            if (before && before->size == std::ssize(*file) &&
                before->fingerprint ==
                    fingerprintOf(std::string_view(reinterpret_cast<const char*>(file->data()),
                                                   file->size()))) {
                ++rebuild.kept;
                continue;
            }
        }
        Bytes original;
        if (hasPicture) {
            original = readRange(source, row.position, row.size);
            // Unchanged since the export: the item keeps its bytes, without a decode.
            if (!isPng(name) && file->size() == original.size() + palette.size() &&
                std::equal(original.begin(), original.end(), file->begin()) &&
                std::equal(palette.begin(), palette.end(), file->begin() + std::ssize(original))) {
                ++rebuild.kept;
                continue;
            }
        }
        std::optional<ImportedPicture> imported =
            pictureFrom(path, *file, palette, original, paletteName, options, problem);
        if (!imported) {
            problems.push_back(problem);
            continue;
        }
        if (imported->keptOriginal) {
            // Saved again by an editor, or as PNG, with not one pixel changed.
            ++rebuild.kept;
            continue;
        }
        const std::string item = "item " + std::to_string(row.index);
        const std::string size = dimensions(imported->width, imported->height);
        if (!hasPicture) {
            rebuild.warnings.push_back(item + " had no picture (" + std::to_string(row.size) +
                                       (row.size == 1 ? " byte" : " bytes") + "): " + path +
                                       " fills the empty slot (" + size + ")");
        } else if (imported->originalWidth != 0 && (imported->originalWidth != imported->width ||
                                                    imported->originalHeight != imported->height)) {
            rebuild.notes.push_back(item + ": " +
                                    dimensions(imported->originalWidth, imported->originalHeight) +
                                    " \u2192 " + size);
        }
        if (imported->nearestPixels > 0)
            rebuild.notes.push_back(item + ": " + grouped(imported->nearestPixels) +
                                    (imported->nearestPixels == 1 ? " pixel" : " pixels") + " of " +
                                    path + " mapped to the nearest palette colour");
        rebuild.sizes[i] = static_cast<std::int32_t>(imported->itemBytes.size());
        rebuild.replacements[i] = std::move(imported->itemBytes);
        ++rebuild.replaced;
    }
    if (!problems.empty()) {
        std::string message;
        for (const std::string& problem : problems) message += problem + "\n";
        throw PicturesRefused(message + "nothing written");
    }

    // The offset table: item k's start relative to the data start, then the end entry.
    std::int64_t offset = 0;
    for (const std::int32_t size : rebuild.sizes) {
        offset += size;
        if (offset > kLargestPosition - dataStart)
            throw ResError("the rebuilt container would be larger than 2 GiB");
        appendI32(rebuild.entries, static_cast<std::int32_t>(offset));
    }
    return rebuild;
}

void writePictureRebuild(InputFile& source, const ContainerItems& items,
                         const PictureRebuild& rebuild, OutputFile& output) {
    copyHeaderFields(source, output);
    output.write(rebuild.entries.data(), rebuild.entries.size());
    for (std::size_t i = 0; i < items.count; ++i) {
        const Bytes& replacement = rebuild.replacements[i];
        if (replacement.empty()) {
            const ItemRow row = items.row(i);
            copyRange(source, row.position, row.size, output);
        } else {
            // Exactly the bytes read and checked, less the palette.
            output.write(replacement.data(), replacement.size());
        }
    }
    // Bytes after the last item belong to no item; they stay where they were.
    const std::int64_t sourceSize = source.size();
    if (items.count == 0) {
        copyRange(source, kHeaderFieldsSize, sourceSize - kHeaderFieldsSize, output);
    } else if (sourceSize > rebuild.itemsEnd) {
        copyRange(source, rebuild.itemsEnd, sourceSize - rebuild.itemsEnd, output);
    }
}

std::string itemPictureSummary(InputFile& container, std::int32_t position, std::int32_t size) {
    if (!isExported(ContainerKind::Image, size))
        return "no image (" + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
    try {
        requireHeaderInItem(static_cast<std::size_t>(size));
        if (size > kMaxImageFileBytes)
            throw ImageError("the item's " + grouped(size) + " bytes are more than the " +
                             grouped(kMaxImageFileBytes) + " an image may have");
        Bytes file = readRange(container, position, size);
        // Any palette tail will do: the colours do not decide whether the pixels decode.
        file.push_back(kPcxPaletteMarker);
        file.resize(file.size() + 768);
        PcxReader reader(file);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(reader.header().width));
        for (int y = 0; y < reader.header().height; ++y) reader.readRow(row.data());
        return dimensions(reader.header().width, reader.header().height);
    } catch (const ImageError& e) {
        return std::string("does not decode: ") + e.what();
    }
}

namespace {

// "pcx" in every mix of cases: the export writes lower case, image editors often upper case.
std::vector<std::string> spellings(const std::string& extension) {
    std::vector<std::string> names;
    const unsigned count = 1u << extension.size();
    for (unsigned mask = 0; mask < count; ++mask) {
        std::string name = extension;
        for (std::size_t i = 0; i < name.size(); ++i)
            if (mask & (1u << i)) name[i] = static_cast<char>(name[i] - 'a' + 'A');
        names.push_back(name);
    }
    return names;
}

}  // namespace

ChangedPicture findChangedPicture(const std::string& folder, const std::string& stem,
                                  std::int64_t exportedSize, const std::function<Bytes()>& exported,
                                  std::span<const std::uint8_t> palette, FileSystem& fs) {
    namespace stdfs = std::filesystem;
    Bytes exportedFile;  // read once, only when a file needs it
    bool exportedRead = false;
    const auto exportedBytes = [&]() -> const Bytes& {
        if (!exportedRead) exportedFile = exported();
        exportedRead = true;
        return exportedFile;
    };

    const std::string prefix =
        folder.empty() || isPathSeparator(folder.back()) ? folder : folder + kPathSeparator;
    std::vector<std::string> extensions = spellings("pcx");
    for (std::string& png : spellings("png")) extensions.push_back(std::move(png));
    ChangedPicture newest;
    stdfs::file_time_type newestTime{};
    for (const std::string& extension : extensions) {
        const std::string path = prefix + stem + '.' + extension;
        std::error_code failed;
        const stdfs::path where(std::u8string(path.begin(), path.end()));
        if (!stdfs::is_regular_file(where, failed)) continue;
        const stdfs::file_time_type time = stdfs::last_write_time(where, failed);
        if (failed) continue;
        // On a file system that ignores case the other spellings name the same file again.
        if (!newest.path.empty() && time <= newestTime) continue;
        ChangedPicture candidate;
        candidate.path = path;
        const std::optional<Bytes> bytes = readPictureFile(path, fs, {}, candidate.error);
        if (bytes) {
            // What the export wrote, byte for byte, is no change.
            if (std::ssize(*bytes) == exportedSize && *bytes == exportedBytes()) continue;
            const Bytes& item = exportedBytes();
            const std::span<const std::uint8_t> original = std::span(item).first(
                item.size() >= palette.size() ? item.size() - palette.size() : 0);
            try {
                const ImportedPicture imported = importPicture(*bytes, palette, original);
                if (imported.keptOriginal) continue;  // saved anew, the same pixels
                candidate.pcxFile = imported.itemBytes;
                candidate.pcxFile.insert(candidate.pcxFile.end(), palette.begin(), palette.end());
            } catch (const std::exception& e) {
                candidate.error = e.what();
                // Shown as it is, when it decodes at all: the reason says what the game lacks.
                try {
                    candidate.rgb = decodePicture(*bytes);
                } catch (const std::exception&) {
                }
            }
        }
        newest = std::move(candidate);
        newestTime = time;
    }
    return newest;
}

void layOutRebuiltRows(ItemTable& table, const PictureRebuild& rebuild) {
    auto& rows = table.rows;
    for (std::size_t r = 0; r < rows.size() && r < rebuild.sizes.size(); ++r) {
        ItemRow& row = rows[r];
        row.size = rebuild.sizes[r];
        row.filled |= ItemRow::SizeCell;
        if (r + 1 < rows.size()) {
            ItemRow& next = rows[r + 1];
            next.offset = r == 0 ? row.size : wrapAdd(row.offset, row.size);
            next.position = wrapAdd(row.position, row.size);
            next.filled |= ItemRow::OffsetCell | ItemRow::PositionCell;
        }
    }
}

}  // namespace zarn
