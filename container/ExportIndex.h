#pragma once

// The index that an export leaves beside its numbered files, so that a folder knows which
// container it came from: pack and the window's Save of an image container refuse a folder that
// another container was exported into, and one whose export did not complete.
//
// The file is ".export-index" in the folder, plain text, one field a line:
//
//     zarn export index 1
//     container gamepic.res
//     size 12345
//     header 0123456789abcdef
//     items 5
//     exported 4
//     leftover 0002.pcx 1769 fedcba9876543210
//
// "header" is the fingerprint (FNV-1a, 64 bits) of the container's header fields and offset
// table, "exported" the number of numbered files the export wrote (the items that have one),
// each "leftover" a numbered file that was in the folder for an item without a picture (0 or 1
// byte) when the export ran, with its size and fingerprint: a file that was there before is not
// taken for a new picture. An export empties the index first and writes it once it is complete,
// so an empty index is an export that failed half-way.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"
#include "ItemTable.h"
#include "ResFormat.h"

namespace zarn {

inline constexpr const char* kExportIndexName = ".export-index";

// The name of an item's picture as a PNG file: its index in at least four digits, ".png".
std::string pngFileName(std::int32_t index);

// FNV-1a, 64 bits.
std::uint64_t fingerprintOf(std::string_view bytes);

// Which container a folder was exported from: its file name (without folder), its length and
// the fingerprint of its header fields and offset table.
struct ContainerIdentity {
    std::string name;
    std::int64_t size = 0;
    std::uint64_t header = 0;
    bool operator==(const ContainerIdentity&) const = default;
};

struct LeftoverFile {
    std::string name;
    std::int64_t size = 0;
    std::uint64_t fingerprint = 0;
    bool operator==(const LeftoverFile&) const = default;
};

struct ExportIndex {
    ContainerIdentity container;
    std::int64_t items = 0;
    std::int64_t exported = 0;
    std::vector<LeftoverFile> leftovers;
    bool operator==(const ExportIndex&) const = default;

    const LeftoverFile* leftover(std::string_view fileName) const;
};

std::string formatExportIndex(const ExportIndex& index);

// What a folder's index says.
struct FolderIndex {
    enum class State { Missing, Incomplete, Unreadable, Read };
    State state = State::Missing;
    ExportIndex index;
    std::string problem;  // Unreadable: why, naming the file
};

// Reads the index of the folder (given with its trailing separator, or empty for the current
// folder). Never throws for a missing, empty or garbled index: see FolderIndex::State.
FolderIndex readFolderIndex(const std::string& folderPrefix, FileSystem& fs);

// The identity of a container read from the file: its header fields and offset table (as many
// entries as the data start implies and the file holds). Throws ResError when it cannot be
// read.
ContainerIdentity identifyContainer(InputFile& container);

// The reason a folder's index refuses it for `container`, or empty when the folder may be used
// (its index names the container, or a copy of it under another name; or it has no index: a
// folder made by hand).
std::string foreignFolderReason(const FolderIndex& folder, const ContainerIdentity& container,
                                const std::string& folderName);

// The Open's part: constructed before the first numbered file is written (it empties an index
// that is there, so a failed export leaves an empty one, and notes the files that stand at
// items without a picture), written by finish() once every item is exported. Throws ResError
// (the create-failure message, "Stream write error") where the index cannot be written.
class ExportIndexFile {
public:
    ExportIndexFile(const std::string& exportFolder, ContainerIdentity container, ContainerKind kind,
                    const std::vector<ItemRow>& rows, const InputFile* heldSource, FileSystem& fs);
    void finish();

private:
    void noteLeftover(const std::string& exportFolder, std::string name);

    std::string path_;
    ExportIndex index_;
    const InputFile* heldSource_;
    FileSystem& fs_;
};

}  // namespace zarn
