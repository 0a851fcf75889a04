#include "PackCommand.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "Commands.h"
#include "ContainerLayout.h"
#include "ContainerRows.h"
#include "ContainerSteps.h"
#include "PcxImage.h"
#include "ReplacingOutput.h"
#include "ResError.h"
#include "ResFormat.h"
#include "RestextCommands.h"

namespace zarn {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes of the source are copied in pieces of this size: an item of a gigabyte needs no copy
// of itself in memory.
constexpr std::int64_t kCopyPiece = std::int64_t{1} << 20;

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

// Throws ImageError where the file does not decode as an image. Reads it row by row into one
// row's room: the pixels themselves are not needed.
void checkDecodes(std::span<const std::uint8_t> file, std::size_t itemSize) {
    requireHeaderInItem(itemSize);
    PcxReader reader(file);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(reader.header().width));
    for (int y = 0; y < reader.header().height; ++y) reader.readRow(row.data());
}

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

// A numbered file read once, as it is when read: the bytes pack checks are the bytes it writes.
// Empty, with `problem` set, where the file cannot be used.
std::optional<Bytes> readImageFile(const std::string& path, CommandInputs& inputs, FileSystem& fs,
                                   std::string& problem) {
    try {
        const auto file = fs.openRead(path);
        inputs.add(*file);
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
                      "pack again once it is saved";
            return std::nullopt;
        }
        return bytes;
    } catch (const ResError& error) {
        problem = whyUnreadable(path, error);
        return std::nullopt;
    }
}

// The folder itself, checked once: one line for a folder that is not there, not one per item.
void requireFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::file_status status = fs::status(folder.empty() ? "." : folder, failed);
    if (!fs::exists(status)) throw CommandError(folder + ": no such folder");
    if (!fs::is_directory(status)) throw CommandError(folder + " is not a folder");
}

// What one item becomes: the source's bytes, or a file's less its palette.
struct Plan {
    std::int32_t size = 0;
    Bytes replacement;  // the file as read, the palette at its end; empty: keep the source's
};

}  // namespace

PackReport packImages(const std::string& containerPath, const std::string& folder,
                      const std::string& paletteFile, const std::string& outputPath,
                      FileSystem& fs) {
    if (kindOfFileName(containerPath) != ContainerKind::Image)
        throw CommandError(
            "not an image container (its file name contains \"text\"); pack rebuilds image "
            "containers, import rebuilds text containers");
    CommandInputs inputs;
    const auto source = fs.openRead(containerPath);
    inputs.add(*source);
    // Refused where the window's Open of it would end in an error.
    ContainerRows rows(*source, ContainerKind::Image);
    if (!rows.complete() || rows.firstUnreadableFrom(0) != rows.count())
        throw ResError(kStreamReadError);

    const std::int32_t dataStart = rows.dataStart();
    const auto count = static_cast<std::int64_t>(rows.count());
    if (count > 0 && dataStart != 10 + 4 * count)
        throw CommandError("its data start " + std::to_string(dataStart) +
                           " is not the header's length 10 + 4 x " + std::to_string(count) +
                           ": a rebuilt container's header would not describe it");
    const Bytes palette = readPalette(paletteFile, inputs, fs);
    requireFolder(folder);

    // Check every file before anything is written, and name all that cannot be used.
    std::vector<Plan> plans(rows.count());
    std::vector<std::string> problems;
    std::int64_t itemsEnd = dataStart;
    PackReport report;
    const std::string prefix = folderPrefix(folder);
    for (std::size_t i = 0; i < rows.count(); ++i) {
        const ItemRow row = rows.row(i);
        if (row.size < 0)
            throw CommandError("item " + std::to_string(row.index) + " has a negative size (" +
                               std::to_string(row.size) + "): its offsets decrease");
        itemsEnd = std::int64_t{row.position} + row.size;
        plans[i].size = row.size;
        if (!isExported(ContainerKind::Image, row.size)) {
            ++report.kept;
            continue;
        }
        const std::string path = prefix + exportFileName(row.index, ContainerKind::Image);
        std::string problem;
        std::optional<Bytes> file = readImageFile(path, inputs, fs, problem);
        if (!file) {
            if (problem == path + " is missing")
                problem += ": item " + std::to_string(row.index) + " is an image of " +
                           std::to_string(row.size) + " bytes";
            problems.push_back(problem);
            continue;
        }
        if (file->size() < palette.size() ||
            !std::equal(palette.begin(), palette.end(), file->end() - palette.size())) {
            problems.push_back(path + ": its palette differs from " + paletteFile +
                               " (the game has one palette); save it with that palette");
            continue;
        }
        const std::size_t itemSize = file->size() - palette.size();
        if (itemSize == static_cast<std::size_t>(row.size)) {
            const Bytes original = readRange(*source, row.position, row.size);
            if (std::equal(original.begin(), original.end(), file->begin())) {
                ++report.kept;
                continue;
            }
        }
        try {
            checkDecodes(*file, itemSize);
        } catch (const ImageError& e) {
            problems.push_back(path + " does not decode: " + e.what());
            continue;
        }
        plans[i] = {static_cast<std::int32_t>(itemSize), std::move(*file)};
        ++report.replaced;
    }
    if (!problems.empty()) {
        std::string message;
        for (const std::string& problem : problems) message += problem + "\n";
        throw CommandError(message + "nothing written");
    }

    // The offset table: item k's start relative to the data start, then the end entry.
    std::string entries;
    std::int64_t offset = 0;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        offset += plans[i].size;
        if (offset > kLargestPosition - dataStart)
            throw CommandError("the rebuilt container would be larger than 2 GiB");
        appendI32(entries, static_cast<std::int32_t>(offset));
    }
    const std::int64_t sourceSize = source->size();
    const std::int64_t trailing = count == 0 ? 0 : sourceSize - itemsEnd;

    // Refused here, before the output is made, when it is the container, the palette or any
    // file read from the folder.
    ReplacingOutput output(outputPath, inputs, fs);
    OutputFile& out = output.file();
    copyHeaderFields(*source, out);
    out.write(entries.data(), entries.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const Plan& plan = plans[i];
        if (plan.replacement.empty()) {
            const ItemRow row = rows.row(i);
            copyRange(*source, row.position, row.size, out);
        } else {
            // Exactly the bytes read and checked above, less the palette.
            out.write(plan.replacement.data(), static_cast<std::size_t>(plan.size));
        }
    }
    // Bytes after the last item belong to no item; they stay where they were.
    if (trailing > 0) {
        copyRange(*source, itemsEnd, trailing, out);
    } else if (count == 0) {
        copyRange(*source, kHeaderFieldsSize, sourceSize - kHeaderFieldsSize, out);
    }
    output.commit();
    return report;
}

}  // namespace zarn
