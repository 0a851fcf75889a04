// Tables of texts and code pages by name, for the find and search tests of both windows.
// Header-only: the code page library is linked by the tests that include it, not by testsupport.
#pragma once

#include <initializer_list>
#include <string>

#include "CodePage.h"
#include "ItemTable.h"

namespace zarn::test {

// A table whose rows hold these texts, numbered from 0, with only their Index cells filled.
inline ItemTable tableOf(std::initializer_list<std::string> texts) {
    ItemTable table;
    table.rows.clear();
    int index = 0;
    for (const std::string& text : texts)
        table.rows.push_back(ItemRow{.index = index++, .filled = ItemRow::IndexCell, .text = text});
    return table;
}

// A code page the program knows by this name ("windows-1252", ...).
inline CodePage page(const char* name) { return *CodePage::byName(name); }

}  // namespace zarn::test
