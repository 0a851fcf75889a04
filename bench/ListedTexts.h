// What the benchmarks of the window's table start from: a generated text container listed as an
// Open leaves it. Header-only; the programs that include it link the container library.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ContainerGenerator.h"
#include "ContainerSteps.h"
#include "ItemTable.h"

namespace zarn::bench {

// The ITEMS argument (argv[1], by default 1,000,000); 0 after printing `usage` to the standard
// error when it is fewer than `least`.
inline std::size_t itemsArgument(int argc, char** argv, std::size_t least, const char* usage) {
    const std::size_t items = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    if (items >= least && items > 0) return items;
    std::fprintf(stderr, "%s\n", usage);
    return 0;
}

// The table of a generated text container of `items` texts (seed 1), every row holding its
// text. The container's bytes are gone again when it returns.
inline ItemTable listedTextTable(std::size_t items) {
    ItemTable table;
    const std::string container = makeTextContainer(items, 1);
    std::string trace;
    listItems(container, table, trace);
    for (ItemRow& row : table.rows) row.text = itemText(container, row);
    return table;
}

}  // namespace zarn::bench
