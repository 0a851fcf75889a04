#pragma once

#include <string>
#include <vector>

#include "Commands.h"
#include "PictureReplacement.h"

namespace zarn {

struct SaveOutcome {
    std::string path;                // the written container
    std::vector<std::string> notes;  // replaced pictures of another size, pictures in empty slots
};

// The Save command for a container of either kind, for the dialog's last confirmed name.
// A text container is saved by saveContainer. An image container is rebuilt from the pictures
// in the export folder by the rule `restext pack` follows (planPictureRebuild): every item keeps
// its bytes unless its picture there was changed since the Open exported it; the output goes
// where a text container's does, the held source is refused as the output the same way, and
// nothing is written when any picture cannot be used (PicturesRefused names each). After a
// completed Save the table's rows show the written layout (their texts stay empty).
SaveOutcome saveAnyContainer(const std::string& sourceName, const ProgramFolders& folders,
                             ItemTable& table, SourceHandle& sourceStream,
                             FileSystem& fs = systemFileSystem());

}  // namespace zarn
