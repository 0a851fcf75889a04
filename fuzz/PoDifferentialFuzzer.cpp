// Our PO reader and gettext's (libgettextpo) on the same bytes: where gettext refuses the
// text ours must refuse it too; where gettext reads it ours must give the same entries, and
// refuse only for the reasons it refuses beyond gettext on purpose (see
// differenceFromGettext). A difference aborts with both readings described.
#include <cstdio>
#include <iostream>

#include "FuzzChecks.h"
#include "GettextPoComparison.h"
#include "PoReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zarn::PoFileContent ours = zarn::parsePo(text, "input.po");
    const zarn::GettextPoRead gettext = zarn::readWithGettext(text);
    const std::string difference = zarn::differenceFromGettext(ours, gettext);
    if (!difference.empty()) {
        std::fprintf(stderr, "difference from gettext: %s\n", difference.c_str());
        for (const zarn::PoProblem& error : ours.errors) {
            std::fprintf(stderr, "  ours: %s\n", error.message.c_str());
        }
    }
    FUZZ_CHECK(difference.empty());
    for (const zarn::PoEntry& entry : ours.entries) FUZZ_CHECK(entry.line > 0);
    return 0;
}
