#pragma once

#include <string>
#include <vector>

#include "ResFormat.h"

namespace zarn {

// One file (or folder) a command line would write, and the container it comes from.
struct PlannedOutput {
    std::string container;
    std::string output;
};

// The first output that two containers would both write (the same path, however spelled:
// "out/x.po", "out//x.po", "./out/x.po", a folder reached through a link), described as
// "A and B would both be written to OUT"; empty when every output is its own.
std::string sharedOutput(const std::vector<PlannedOutput>& outputs);

// The first output that is the container of another entry (the same file under any name,
// through links too), described as "OUT, written from A, is the container B"; empty when there
// is none. With several containers, that output would replace a container before it is read,
// or after, in place of the original. An output that is its own entry's container is
// refused where it is written (ReplacingOutput).
std::string outputOverAnotherContainer(const std::vector<PlannedOutput>& outputs);

// A warning for a container written under a name that makes it the other kind: the window and
// `restext list` tell text from image containers by the file name alone. Empty when the name
// fits the kind.
std::string containerKindWarning(const std::string& outputPath, ContainerKind kind);

}  // namespace zarn
