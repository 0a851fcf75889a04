/*
 * Checks the planned outputs of a command line before anything is written: two containers that
 * would write the same path, and an output that is another entry's container. The first check
 * compares resolved paths, since outputs need not exist yet; the second compares device and inode,
 * which an existing file keeps under any name. Each function returns a finished message, or an
 * empty string when there is nothing to report.
 */
#include "OutputNames.h"

#include <filesystem>
#include <map>
#include <utility>

#include "ReplacingOutput.h"

namespace zarn {

namespace {

// The existing part of the path has its links resolved and the rest is only normalised, so an
// output not yet made still gets a usable key. When the file system calls fail, the key falls back
// to the normalised spelling and no exception is thrown.
std::string comparable(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return std::filesystem::path(path).lexically_normal().string();
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : resolved).string();
}

}  // namespace

std::string sharedOutput(const std::vector<PlannedOutput>& outputs) {
    std::map<std::string, const PlannedOutput*> seen;
    for (const PlannedOutput& planned : outputs) {
        // emplace leaves an existing entry alone, so at the first clash the map still points at
        // the earlier container, which the message names first.
        const auto [at, added] = seen.emplace(comparable(planned.output), &planned);
        if (!added) {
            return at->second->container + " and " + planned.container +
                   " would both be written to " + planned.output;
        }
    }
    return {};
}

std::string outputOverAnotherContainer(const std::vector<PlannedOutput>& outputs) {
    if (outputs.size() < 2) return {};
    using Identity = std::pair<std::uint64_t, std::uint64_t>;  // device, inode
    const auto identityOf = [](const std::string& path) -> std::optional<Identity> {
        const auto identity = identityOfPath(path);
        if (!identity) return std::nullopt;
        return Identity{identity->device, identity->inode};
    };
    // Filled completely before any output is looked at, so that an output hitting a container
    // later in the list is found too.
    std::map<Identity, const PlannedOutput*> containers;
    for (const PlannedOutput& planned : outputs) {
        if (const auto identity = identityOf(planned.container))
            containers.emplace(*identity, &planned);
    }
    for (const PlannedOutput& planned : outputs) {
        const auto identity = identityOf(planned.output);
        // An output that does not exist yet cannot be a container.
        if (!identity) continue;
        const auto found = containers.find(*identity);
        if (found == containers.end() || found->second->container == planned.container) continue;
        if (identityOf(planned.container) == identity) continue;  // its own, refused later
        return planned.output + ", written from " + planned.container + ", is the container " +
               found->second->container;
    }
    return {};
}

std::string containerKindWarning(const std::string& outputPath, ContainerKind kind) {
    if (kindOfFileName(outputPath) == kind) return {};
    return kind == ContainerKind::Text
               ? outputPath +
                     ": this text container will be taken for an image container (a container "
                     "is a text container only when its file name, without the folder, contains "
                     "\"text\" in any case); name it like NAMEtext.res"
               : outputPath +
                     ": this image container will be taken for a text container (a container "
                     "whose file name, without the folder, contains \"text\" in any case is a "
                     "text container); name it like NAMEpic.res";
}

}  // namespace zarn
