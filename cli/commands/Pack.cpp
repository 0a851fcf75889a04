// restext pack: an image container rebuilt from a folder of numbered pictures.

#include <iostream>

#include "Command.h"
#include "OutputNames.h"
#include "PackCommand.h"
#include "ResFormat.h"

namespace zarn {

namespace {

// Checks the arguments and builds one job; packImages is not called until that job's function
// runs, so a usage error is thrown before any packing starts.
std::vector<Job> planPack(const Invocation& call) {
    const CommandLine& line = call.line;
    const std::vector<std::string>& files = line.operands;
    const auto output = line.value("--output");
    // Exactly two operands are accepted: a missing DIR and a stray third operand are both refused,
    // as is a call without --output.
    if (files.size() != 2 || !output) {
        throw UsageError("pack takes one FILE.res, one DIR and -o OUT.res");
    }
    const std::string palette = paletteOption(line);
    const std::string file = files[0];
    const std::string folder = files[1];
    const std::string out = *output;
    PictureOptions options;
    options.nearest = line.has("--nearest");
    // Everything is captured by value because the function runs after planPack has returned and
    // its locals are gone.
    return {{file, out, [=] {
                 const PackReport report =
                     packImages(file, folder, palette, out, systemFileSystem(), options);
                 // The report is const, so its warnings are copied to let the container kind
                 // warning join them, last. They go to stderr, apart from the summary, which is
                 // returned to the caller.
                 std::vector<std::string> warnings = report.warnings;
                 const std::string warning = containerKindWarning(out, ContainerKind::Image);
                 if (!warning.empty()) warnings.push_back(warning);
                 for (const std::string& shown : warnings)
                     std::cerr << "restext: warning: " << shown << '\n';
                 return packSummary(report, out, folder);
             }}};
}

}  // namespace

Command packCommand() {
    return {
        .name = "pack",
        .usage = {"pack FILE.res DIR -o OUT.res [--palette FILE] [--nearest]"},
        .summary =
            "rebuild an image container from the numbered pictures in DIR\n"
            "(NNNN.pcx or NNNN.png; PCX, PNG, BMP or GIF): a changed picture\n"
            "replaces its item, its colours mapped to the palette; items\n"
            "without a file (0 or 1 bytes) keep their bytes",
        .options = {"--output", "--palette", "--nearest", "--codepage"},
        .plan = planPack,
    };
}

}  // namespace zarn
