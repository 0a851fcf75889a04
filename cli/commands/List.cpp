// restext list: every item's row, as the window lists it, on standard output.

#include <cstdio>
#include <iostream>
#include <ostream>

#include "Command.h"
#include "ContainerRows.h"
#include "PictureReplacement.h"
#include "ResError.h"
#include "ResFormat.h"
#include "RestextCommands.h"

namespace zarn {

namespace {

// Texts are listed in pieces of this many bytes.
constexpr std::size_t kListPiece = std::size_t{1} << 16;

std::string cell(const ItemRow& row, ItemRow::Cell which, std::int32_t value) {
    return row.has(which) ? std::to_string(value) : std::string();
}

std::vector<Job> planList(const Invocation& call) {
    const std::vector<std::string>& files = call.line.operands;
    if (files.empty()) throw UsageError("list needs at least one FILE.res");
    const bool headings = files.size() > 1;
    std::vector<Job> jobs;
    for (const std::string& file : files) {
        jobs.push_back({file, {}, [file, codePage = call.codePage, headings] {
                            if (headings) std::cout << "==> " << file << " <==\n";
                            listContainer(file, codePage, std::cout);
                            return std::string();
                        }});
    }
    return jobs;
}

}  // namespace

Command listCommand() {
    return {
        .name = "list",
        .usage = {"list FILE.res..."},
        .summary = "print every item: Index, Offset, Position, Size and text, tab-separated",
        .options = {"--codepage"},
        .plan = planList,
        .showsProgress = false,
    };
}

std::string escapedForListing(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    auto appendHex = [&out](const char* prefix, int digits, char16_t code) {
        char escape[16];
        std::snprintf(escape, sizeof escape, "%s%0*X", prefix, digits, unsigned{code});
        for (const char* c = escape; *c != '\0'; ++c) out += static_cast<char16_t>(*c);
    };
    for (const char16_t code : text) {
        switch (code) {
            case u'\\':
                out += u"\\\\";
                break;
            case u'\t':
                out += u"\\t";
                break;
            case u'\n':
                out += u"\\n";
                break;
            case u'\r':
                out += u"\\r";
                break;
            default:
                if (code < 0x20 || code == 0x7F) {
                    appendHex("\\x", 2, code);
                } else if (code >= CodePage::kUndefinedByteBase &&
                           code <= CodePage::kUndefinedByteBase + 0xFF) {
                    // A byte the page has no character for: the byte itself.
                    appendHex("\\x", 2, char16_t(code - CodePage::kUndefinedByteBase));
                } else if (code >= 0x80 && code <= 0x9F) {
                    appendHex("\\u", 4, code);
                } else {
                    out += code;
                }
        }
    }
    return utf8Of(out);
}

void listContainer(const std::string& containerPath, const CodePage& codePage, std::ostream& out,
                   FileSystem& fs) {
    const auto source = fs.openRead(containerPath);
    const ContainerKind kind = kindOfFileName(containerPath);
    ContainerRows rows(*source, kind);
    out << "Index\tOffset\tPosition\tSize\tText\n";
    // As the Open leaves the table when it fails: every row listed, the texts filled up to the
    // first item it cannot read.
    const std::size_t unreadable = rows.firstUnreadableFrom(0);
    std::string carried;  // a byte that may begin a two-byte character of the next piece
    for (std::size_t r = 0; r < rows.count(); ++r) {
        const ItemRow row = rows.row(r);
        out << cell(row, ItemRow::IndexCell, row.index) << '\t'
            << cell(row, ItemRow::OffsetCell, row.offset) << '\t'
            << cell(row, ItemRow::PositionCell, row.position) << '\t'
            << cell(row, ItemRow::SizeCell, row.size) << '\t';
        if (kind == ContainerKind::Text && r < unreadable && rows.complete()) {
            // In pieces, so that a text of a gigabyte needs no more than a few of them.
            carried.clear();
            rows.readText(row, kListPiece, [&](std::string_view bytes, bool last) {
                std::string piece = carried + std::string(bytes);
                std::u16string text = codePage.decode(piece);
                carried.clear();
                // A lone byte at the end may be the first of two; it goes with the next piece.
                const auto lastByte = piece.empty() ? 0 : static_cast<unsigned char>(piece.back());
                if (!last && !text.empty() &&
                    text.back() == char16_t(CodePage::kUndefinedByteBase + lastByte)) {
                    text.pop_back();
                    carried = piece.substr(piece.size() - 1);
                }
                out << escapedForListing(text);
            });
        } else if (kind == ContainerKind::Image && r < unreadable && rows.complete()) {
            // In place of the text an image item has not: its picture's size, or why none.
            out << itemPictureSummary(*source, row.position, row.size);
        }
        out << '\n';
    }
    if (!rows.complete() || unreadable < rows.count()) {
        throw ResError(unreadableContainerMessage(rows, unreadable));
    }
}

}  // namespace zarn
