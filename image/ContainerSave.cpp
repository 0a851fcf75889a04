/*
 * Routes a Save by the source's file name: text containers go to saveContainer, others are rebuilt
 * here from the pictures in the export folder. The rebuild is planned as a whole, then written to
 * the replacing output and committed. The table's rows are laid out anew only after the commit,
 * and the plan's notes and warnings go back to the caller as one list.
 */
#include "ContainerSave.h"

#include "ContainerImage.h"
#include "ContainerSteps.h"
#include "ResError.h"
#include "ResFormat.h"

namespace zarn {

SaveOutcome saveAnyContainer(const std::string& sourceName, const ProgramFolders& folders,
                             ItemTable& table, SourceHandle& sourceStream, FileSystem& fs) {
    if (kindOfFileName(sourceName) == ContainerKind::Text)
        return {saveContainer(sourceName, folders, table, sourceStream, fs), {}};
    if (!fs.isFile(sourceName)) throw NoSourceFile();

    // As a text container's Save: the output's checks first, the source reopened, then its
    // header compared with the one the rows were listed from.
    const auto slash = sourceName.find_last_of(kPathSeparators);
    const auto output = fs.createReplacing(
        folders.exportFolder +
            (slash == std::string::npos ? sourceName : sourceName.substr(slash + 1)),
        sourceStream.get());
    sourceStream = fs.openRead(sourceName);
    checkSourceUnchanged(*sourceStream, table);

    const std::vector<std::uint8_t> palette = readPaletteFile(folders.paletteFile, fs);
    // Rows are looked up live through the reference, so the table has to keep the source's layout
    // until the output is written; layOutRebuiltRows therefore comes after it.
    const ContainerItems items{table.rows.size(),
                               [&table](std::size_t i) { return table.rows[i]; }};
    const PictureRebuild rebuild = planPictureRebuild(
        *sourceStream, items, folders.exportFolder, palette, folders.paletteFile, {}, fs);
    writePictureRebuild(*sourceStream, items, rebuild, *output);
    output->commit();

    layOutRebuiltRows(table, rebuild);
    SaveOutcome outcome{output->path(), rebuild.notes};
    outcome.notes.insert(outcome.notes.end(), rebuild.warnings.begin(), rebuild.warnings.end());
    return outcome;
}

}  // namespace zarn
