#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"
#include "ItemTable.h"
#include "ResFormat.h"

namespace zarn {

// The platform's path separator, and every character that separates folders in a path
// (Windows takes '/' as well as '\\').
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
inline constexpr const char* kPathSeparators = "\\/";
#else
inline constexpr char kPathSeparator = '/';
inline constexpr const char* kPathSeparators = "/";
#endif
constexpr bool isPathSeparator(char c) {
    return std::string_view(kPathSeparators).find(c) != std::string_view::npos;
}

// Where the program keeps its files: the folder of the executable, the export folder "dat"
// inside it (both ending in a path separator) and the palette appended to exported images.
// The export folder is never created here.
struct ProgramFolders {
    std::string program;
    std::string exportFolder;
    std::string paletteFile;

    static ProgramFolders at(std::string programFolder);
};

// The held read-only handle on the chosen container. A command replaces it only with a handle
// that opened, and closes the old one then.
using SourceHandle = std::unique_ptr<InputFile>;

// The Open command after the user chose `path`: sets the header labels, opens the container as
// the new source, reads it, lists its rows, writes the trace (the hidden log: lines, each ending
// in '\n'), exports every item and fills the texts of a text container. Throws ResError where
// the command ends; what it changed before stays.
void openContainer(const std::string& path, const ProgramFolders& folders, ItemTable& table,
                   std::string& trace, SourceHandle& sourceStream,
                   FileSystem& fs = systemFileSystem());

// Reads an open container as the Open command does, without exporting anything: rows, trace
// and, for a text container, the texts. Throws ResError(kStreamReadError) where the Open would
// end: a header or offset table cut short, or the first item whose bytes are not all in the
// file (an export could not copy it). Rows and texts filled before stay.
void readContainer(InputFile& source, ContainerKind kind, ItemTable& table, std::string& trace);

// Writes a container rebuilt from the table to `output`: the source's header fields, then the
// relaid-out entries and texts. The part of the Save command after the files are open.
void writeContainer(InputFile& source, ItemTable& table, OutputFile& output);

// The Save command for the dialog's last confirmed name. Throws NoSourceFile when that name
// names no file (nothing changed), ResError where the command ends otherwise. Returns the full
// path of the written container.
std::string saveContainer(const std::string& sourceName, const ProgramFolders& folders,
                          ItemTable& table, SourceHandle& sourceStream,
                          FileSystem& fs = systemFileSystem());

// Exports one listed item into the numbered file of the export folder: "%0.4d" of its index,
// then ".txt" (text container) or ".pcx" (image container, palette appended, only when
// size > 1). Copies from `source` at `position` in blocks of at most 61,440 bytes.
void exportItem(std::int32_t index, std::int32_t position, std::int32_t size, ContainerKind kind,
                InputFile& source, const ProgramFolders& folders, FileSystem& fs);

// The file name an item is exported under: its index in at least four digits, then ".txt"
// (text container) or ".pcx" (image container).
std::string exportFileName(std::int32_t index, ContainerKind kind);

// exportItem for the rows of one Open, one after the other, with the least file work: the
// export folder is held once for all of them (see FileSystem::holdFolder); the source is read
// ahead, so that one read of at most kExportBlockSize bytes serves many small items; and the
// palette is opened at the first image and held, read once, until the exporter goes.
class ItemExporter {
public:
    ItemExporter(ContainerKind kind, InputFile& source, const ProgramFolders& folders,
                 FileSystem& fs);
    void exportItem(std::int32_t index, std::int32_t position, std::int32_t size);
    // Holds the export folder now, before the first export (item `firstIndex`), so that what
    // the Open writes there besides the items (the folder's index) is covered too. Throws as
    // the first export's create would when another copy holds it.
    void holdFolderFrom(std::int32_t firstIndex);

private:
    // The `count` bytes (at most kExportBlockSize) of the source from `position`, read in full.
    // Throws ResError(kStreamReadError) when the file does not hold them all.
    const char* sourceBytes(std::int64_t position, std::size_t count);
    // The palette file, opened at the first call.
    InputFile& palette();
    void appendPalette(OutputFile& to);

    ContainerKind kind_;
    InputFile& source_;
    const ProgramFolders& folders_;
    FileSystem& fs_;
    std::string path_;  // the export folder, then the file name of the item in hand
    bool folderHoldAsked_ = false;
    std::unique_ptr<FolderHold> folderHold_;

    std::int64_t sourceSize_ = -1;  // measured at the first read
    std::vector<char> readAhead_;   // the source's bytes from readAheadStart_
    std::int64_t readAheadStart_ = 0;
    std::size_t readAheadLength_ = 0;

    std::unique_ptr<InputFile> palette_;
    std::int64_t paletteSize_ = 0;
    std::string paletteBytes_;  // the whole palette when it fits in one block
    std::vector<char> staging_;  // an item's last block and the palette, for one write
    std::vector<char> paletteBlock_;
};

inline constexpr std::size_t kExportBlockSize = 61440;

}  // namespace zarn
