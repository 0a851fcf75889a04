// restext extract: every item into a numbered file, as the window's Open exports them.

#include <algorithm>
#include <iostream>
#include <memory>

#include "Command.h"
#include "Commands.h"
#include "PictureExtract.h"
#include "ContainerRows.h"
#include "ForwardingFileSystem.h"
#include "ProgramEnvironment.h"
#include "ReplacingOutput.h"
#include "ResFormat.h"
#include "RestextCommands.h"

namespace zarn {

namespace {

// Each container into DIR, or, when there are several, into a folder of its own in DIR.
std::vector<Job> planExtract(const Invocation& call) {
    const CommandLine& line = call.line;
    const std::vector<std::string>& files = line.operands;
    const auto folder = line.value("--dir");
    if (files.empty()) throw UsageError("extract needs at least one FILE.res");
    if (!folder) throw UsageError("extract needs -d DIR");
    const std::string palette = paletteOption(line);
    const std::string format = line.value("--format").value_or("pcx");
    if (format != "pcx" && format != "png")
        throw UsageError("extract's --format must be png (or pcx, the default)");
    const bool asPng = format == "png";
    const bool ownFolders = files.size() > 1;
    std::vector<Job> jobs;
    for (const std::string& file : files) {
        const std::string into = ownFolders ? inFolder(*folder, stemOf(file)) : *folder;
        jobs.push_back({file, into, [=] {
                            // An image container needs the palette: a palette that cannot be
                            // read, or is none, fails the container before its folder is made.
                            if (kindOfFileName(file) == ContainerKind::Image) {
                                CommandInputs checkedOnly;
                                readPalette(palette, checkedOnly);
                            }
                            // Several containers would overwrite each other's numbered files:
                            // each gets a folder of its own inside DIR.
                            if (ownFolders) {
                                if (const int error = makeFolder(into)) {
                                    throw cannotCreateFile(into, error);
                                }
                            }
                            if (!asPng) {
                                extractItems(file, into, palette);
                                return into + ": extracted from " + file;
                            }
                            for (const std::string& warning :
                                 extractPictures(file, into, palette))
                                std::cerr << "restext: warning: " << warning << '\n';
                            return into + ": pictures extracted as PNG from " + file;
                        }});
    }
    return jobs;
}

// The file layer as extract uses it: a failed write names the export file and the reason (the
// window's own message, "Stream write error", names neither), and the palette is the one
// checked before the first file, served from memory.
class ExtractFileSystem final : public ForwardingFileSystem {
public:
    ExtractFileSystem(FileSystem& real, std::string paletteFile, std::vector<std::uint8_t> palette)
        : ForwardingFileSystem(real),
          paletteFile_(std::move(paletteFile)),
          palette_(std::move(palette)) {}
    std::unique_ptr<InputFile> openRead(const std::string& path) override {
        if (path == paletteFile_) return std::make_unique<PaletteInput>(*this);
        return inner().openRead(path);
    }
    std::unique_ptr<OutputFile> create(const std::string& path,
                                       const InputFile* heldSource) override {
        auto file = inner().create(path, heldSource);
        std::string name = file->path();
        return std::make_unique<WriteNamingFile>(std::move(file), std::move(name));
    }

private:
    class PaletteInput final : public InputFile {
    public:
        explicit PaletteInput(const ExtractFileSystem& fs) : fs_(fs) {}
        const std::string& path() const override { return fs_.paletteFile_; }
        FileIdentity identity() const override { return {}; }
        std::int64_t size() override { return static_cast<std::int64_t>(fs_.palette_.size()); }
        std::size_t readAt(std::int64_t offset, void* buffer, std::size_t count) override {
            const auto& bytes = fs_.palette_;
            if (offset < 0 || static_cast<std::size_t>(offset) >= bytes.size()) return 0;
            const std::size_t n = std::min(count, bytes.size() - static_cast<std::size_t>(offset));
            std::copy_n(bytes.begin() + offset, n, static_cast<std::uint8_t*>(buffer));
            return n;
        }

    private:
        const ExtractFileSystem& fs_;
    };

    std::string paletteFile_;
    std::vector<std::uint8_t> palette_;
};

}  // namespace

Command extractCommand() {
    return {
        .name = "extract",
        .usage = {"extract FILE.res... -d DIR [--palette FILE] [--format png]"},
        .summary =
            "write each item into a numbered file (0000.txt, ...; images as .pcx with\n"
            "the palette appended, or with --format png as indexed PNG files)",
        .options = {"--dir", "--palette", "--format", "--codepage"},
        .plan = planExtract,
        .writesFolders = true,
    };
}

void extractItems(const std::string& containerPath, const std::string& folder,
                  const std::string& paletteFile, FileSystem& realFs) {
    const ContainerKind kind = kindOfFileName(containerPath);
    CommandInputs inputs;
    std::vector<std::uint8_t> palette;
    if (kind == ContainerKind::Image) palette = readPalette(paletteFile, inputs, realFs);
    ProgramFolders folders;
    folders.exportFolder = folderPrefix(folder);
    folders.program = folders.exportFolder;
    folders.paletteFile = paletteFile;
    {
        // Every numbered file the export will write, checked before the first is: none may be
        // the container or the palette, under any name.
        const auto source = realFs.openRead(containerPath);
        inputs.add(*source);
        ContainerRows rows(*source, kind);
        for (std::size_t r = 0; r < rows.count(); ++r) {
            const ItemRow row = rows.row(r);
            if (isExported(kind, row.size))
                inputs.refuseAsOutput(folders.exportFolder + exportFileName(row.index, kind));
        }
    }
    ExtractFileSystem fs(realFs, paletteFile, std::move(palette));
    ItemTable table;
    std::string trace;
    SourceHandle source;
    openContainer(containerPath, folders, table, trace, source, fs);
}

}  // namespace zarn
