#include "PackCommand.h"

#include <vector>

#include "ContainerRows.h"
#include "ReplacingOutput.h"
#include "ResError.h"
#include "ResFormat.h"
#include "RestextCommands.h"

namespace zarn {

PackReport packImages(const std::string& containerPath, const std::string& folder,
                      const std::string& paletteFile, const std::string& outputPath,
                      FileSystem& fs, const PictureOptions& options) {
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
    const ContainerItems items{rows.count(), [&rows](std::size_t i) { return rows.row(i); }};

    const std::vector<std::uint8_t> palette = readPalette(paletteFile, inputs, fs);
    // Every file is checked before anything is written.
    const PictureRebuild rebuild =
        planPictureRebuild(*source, items, folder, palette, paletteFile, options, fs,
                           [&inputs](const InputFile& file) { inputs.add(file); });

    // Refused here, before the output is made, when it is the container, the palette or any
    // file read from the folder.
    ReplacingOutput output(outputPath, inputs, fs);
    writePictureRebuild(*source, items, rebuild, output.file());
    output.commit();
    return {rebuild.replaced, rebuild.kept, rebuild.notes, rebuild.warnings};
}

std::string packSummary(const PackReport& report, const std::string& outputPath,
                        const std::string& folder) {
    const auto counted = [](int n, const char* noun) {
        return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
    };
    std::string summary;
    for (const std::string& note : report.notes) summary += note + '\n';
    return summary + outputPath + ": " + counted(report.replaced, "image") + " replaced from " +
           folder + ", " + counted(report.kept, "item") + " kept";
}

}  // namespace zarn
