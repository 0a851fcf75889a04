#include "PackCommand.h"

#include <algorithm>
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

Bytes readRange(InputFile& file, std::int64_t offset, std::int64_t count) {
    if (offset < 0 || count < 0 || count > file.size() - offset) throw ResError(kStreamReadError);
    Bytes bytes(static_cast<std::size_t>(count));
    if (file.readAt(offset, bytes.data(), bytes.size()) != bytes.size())
        throw ResError(kStreamReadError);
    return bytes;
}

Bytes readWhole(const std::string& path, FileSystem& fs) {
    const auto file = fs.openRead(path);
    return readRange(*file, 0, file->size());
}

// Throws ImageError where the file does not decode as an image. Reads it row by row into one
// row's room: the pixels themselves are not needed.
void checkDecodes(std::span<const std::uint8_t> file) {
    PcxReader reader(file);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(reader.header().width));
    for (int y = 0; y < reader.header().height; ++y) reader.readRow(row.data());
}

// What one item becomes: the source's bytes, or a file's less its palette.
struct Plan {
    std::int32_t size = 0;
    std::string file;  // empty: keep the source's bytes
};

}  // namespace

PackReport packImages(const std::string& containerPath, const std::string& folder,
                      const std::string& paletteFile, const std::string& outputPath,
                      FileSystem& fs) {
    if (kindOfFileName(containerPath) != ContainerKind::Image)
        throw CommandError(
            "not an image container (its file name contains \"text\"); pack rebuilds image "
            "containers, import rebuilds text containers");
    const auto source = fs.openRead(containerPath);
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
    const Bytes palette = readWhole(paletteFile, fs);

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
        if (!fs.isFile(path)) {
            problems.push_back(path + " is missing: item " + std::to_string(row.index) +
                               " is an image of " + std::to_string(row.size) + " bytes");
            continue;
        }
        const Bytes file = readWhole(path, fs);
        if (file.size() < palette.size() ||
            !std::equal(palette.begin(), palette.end(), file.end() - palette.size())) {
            problems.push_back(path + ": its palette differs from " + paletteFile +
                               " (the game has one palette); save it with that palette");
            continue;
        }
        const std::size_t itemSize = file.size() - palette.size();
        const Bytes original = readRange(*source, row.position, row.size);
        if (original.size() == itemSize &&
            std::equal(original.begin(), original.end(), file.begin())) {
            ++report.kept;
            continue;
        }
        try {
            checkDecodes(file);
        } catch (const ImageError& e) {
            problems.push_back(path + " does not decode: " + e.what());
            continue;
        }
        if (itemSize > static_cast<std::size_t>(kLargestPosition)) {
            problems.push_back(path + " is too large for a container");
            continue;
        }
        plans[i] = {static_cast<std::int32_t>(itemSize), path};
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

    ReplacingOutput output(outputPath, {source.get()}, fs);
    OutputFile& out = output.file();
    copyHeaderFields(*source, out);
    out.write(entries.data(), entries.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const ItemRow row = rows.row(i);
        if (plans[i].file.empty()) {
            const Bytes bytes = readRange(*source, row.position, row.size);
            out.write(bytes.data(), bytes.size());
        } else {
            const Bytes file = readWhole(plans[i].file, fs);
            out.write(file.data(), static_cast<std::size_t>(plans[i].size));
        }
    }
    // Bytes after the last item belong to no item; they stay where they were.
    if (trailing > 0) {
        const Bytes rest = readRange(*source, itemsEnd, trailing);
        out.write(rest.data(), rest.size());
    } else if (count == 0) {
        const Bytes rest = readRange(*source, kHeaderFieldsSize, sourceSize - kHeaderFieldsSize);
        out.write(rest.data(), rest.size());
    }
    output.commit();
    return report;
}

}  // namespace zarn
