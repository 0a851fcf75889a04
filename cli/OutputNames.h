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

// A warning for a container written under a name that makes it the other kind: the window and
// `restext list` tell text from image containers by the file name alone. Empty when the name
// fits the kind.
std::string containerKindWarning(const std::string& outputPath, ContainerKind kind);

}  // namespace zarn
