// restext pack: an image container rebuilt from a folder of numbered .pcx files.

#include <iostream>

#include "Command.h"
#include "OutputNames.h"
#include "PackCommand.h"
#include "ResFormat.h"

namespace zarn {

namespace {

std::string counted(int n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::vector<Job> planPack(const Invocation& call) {
    const CommandLine& line = call.line;
    const std::vector<std::string>& files = line.operands;
    const auto output = line.value("--output");
    if (files.size() != 2 || !output) {
        throw UsageError("pack takes one FILE.res, one DIR and -o OUT.res");
    }
    const std::string palette = paletteOption(line);
    const std::string file = files[0];
    const std::string folder = files[1];
    const std::string out = *output;
    return {{file, out, [=] {
                 const PackReport report = packImages(file, folder, palette, out);
                 const std::string warning = containerKindWarning(out, ContainerKind::Image);
                 if (!warning.empty()) std::cerr << "restext: warning: " << warning << '\n';
                 return out + ": " + counted(report.replaced, "image") + " replaced from " +
                        folder + ", " + counted(report.kept, "item") + " kept";
             }}};
}

}  // namespace

Command packCommand() {
    return {
        .name = "pack",
        .usage = {"pack FILE.res DIR -o OUT.res [--palette FILE]"},
        .summary =
            "rebuild an image container from the numbered .pcx files in DIR, as\n"
            "extract writes them: each must end in the palette, which is taken off;\n"
            "items without a file (0 or 1 bytes) keep their bytes",
        .options = {"--output", "--palette", "--codepage"},
        .plan = planPack,
    };
}

}  // namespace zarn
