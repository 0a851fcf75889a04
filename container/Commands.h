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

// exportItem for the rows of one Open, one after the other: the file name and the copy buffer
// are kept from item to item instead of being made anew for each.
class ItemExporter {
public:
    ItemExporter(ContainerKind kind, InputFile& source, const ProgramFolders& folders,
                 FileSystem& fs);
    void exportItem(std::int32_t index, std::int32_t position, std::int32_t size);

private:
    void copyBlocks(InputFile& from, std::int64_t position, std::int64_t size, OutputFile& to);

    ContainerKind kind_;
    InputFile& source_;
    const ProgramFolders& folders_;
    FileSystem& fs_;
    std::string path_;  // the export folder, then the file name of the item in hand
    std::vector<char> buffer_;
};

inline constexpr std::size_t kExportBlockSize = 61440;

}  // namespace zarn
