// The Linux edition (ICU) and the Windows edition (the Win32 conversions) decode and so encode
// every byte identically: each page's full table, computed here, equals the table in
// page-tables.txt, written on Linux and checked on both.
//
// To write the file anew: ZARN_WRITE_PAGE_TABLES=tests/codepage/page-tables.txt codepage_tests
//   --gtest_filter=PageTables.*

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CodePage.h"

namespace zarn {
namespace {

constexpr std::string_view kExpected =
#include "page-tables.inc"
    ;

// The pages both editions offer.
constexpr const char* kPages[] = {
    "windows-874",  "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "windows-932",  "windows-936",
    "windows-949",  "windows-950",  "windows-437",  "windows-850",  "windows-852",  "windows-866",
    "KOI8-R",       "KOI8-U",       "ISO-8859-5"};

std::string hex(unsigned value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, value);
    return text;
}

// Every byte on its own in full; for a double-byte page every lead+trail pair that reads as
// one character, counted and summed up (FNV-1a over pair and character).
std::string tableOf(const CodePage& page) {
    std::string table = "page " + page.name() + '\n';
    for (int byte = 0; byte < 256; ++byte) {
        const std::u16string shown = page.decode(std::string(1, static_cast<char>(byte)));
        table += hex(shown.size() == 1 ? shown[0] : 0xFFFFFu, 4);
        table += byte % 16 == 15 ? '\n' : ' ';
    }
    std::uint64_t sum = 0xCBF29CE484222325u;
    unsigned pairs = 0;
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string shown = page.decode(bytes);
            if (shown.size() != 1) continue;
            ++pairs;
            for (unsigned value : {unsigned(lead), unsigned(trail), unsigned(shown[0])}) {
                sum = (sum ^ value) * 0x100000001B3u;
            }
        }
    }
    char summary[64];
    std::snprintf(summary, sizeof summary, "pairs %u %016llX\n", pairs,
                  static_cast<unsigned long long>(sum));
    return table + summary;
}

std::string_view expectedTableOf(const std::string& name) {
    const std::string start = "page " + name + '\n';
    const std::size_t at = kExpected.find(start);
    if (at == std::string_view::npos) return {};
    const std::size_t end = kExpected.find("page ", at + start.size());
    return kExpected.substr(at, end == std::string_view::npos ? end : end - at);
}

TEST(PageTables, EveryByteAndPairDecodesAsTheTableSays) {
    std::string all;
    for (const char* name : kPages) {
        const auto page = CodePage::byName(name);
        ASSERT_TRUE(page.has_value()) << name;
        const std::string table = tableOf(*page);
        all += table;
        EXPECT_EQ(table, expectedTableOf(page->name())) << name;
    }
    if (const char* path = std::getenv("ZARN_WRITE_PAGE_TABLES")) {
        std::ofstream(path, std::ios::binary) << all;
    }
}

}  // namespace
}  // namespace zarn
