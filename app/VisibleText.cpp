#include "VisibleText.h"

#include <algorithm>
#include <string>

namespace zarn::VisibleText {

namespace {

constexpr char16_t kByteMarkLast = kByteMarkBase + 0xFF;

// The mark for a character that would not show, or 0 for a character that shows as itself.
char16_t markOf(char16_t c, const CodePage& codePage) {
    switch (c) {
        case u'\n':
            return kLineFeedMark;
        case u'\r':
            return kCarriageReturnMark;
        case u'\t':
            return kTabMark;
        case CodePage::kZeroByteSymbol:  // no font of a plain desktop has its glyph
            return kZeroByteMark;
        default:
            break;
    }
    // Control characters, characters of the page that take no room (the soft hyphen, the
    // joiners, the direction marks) and characters that no font draws (the stand-ins for bytes
    // the page leaves unassigned): each is one byte of the page, shown by that byte's pattern.
    // The byte comes from the page, which need not give a control byte the same value.
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_PrivateUse: {
            std::string byte;
            if (zarn::qt::encode(codePage, QString(QChar(c)), byte) && byte.size() == 1)
                return static_cast<char16_t>(kByteMarkBase + static_cast<unsigned char>(byte[0]));
            break;
        }
        default:
            break;
    }
    return 0;
}

}  // namespace

QString shown(const QString& decoded, const CodePage& codePage) {
    qsizetype first = 0;
    while (first < decoded.size() && !markOf(decoded[first].unicode(), codePage)) ++first;
    if (first == decoded.size()) return decoded;  // shares the text: the usual case

    QString out = decoded;
    for (qsizetype i = first; i < out.size(); ++i) {
        if (const char16_t mark = markOf(out[i].unicode(), codePage)) out[i] = QChar(mark);
    }
    return out;
}

QString decoded(const QString& shown, const CodePage& codePage) {
    if (std::none_of(shown.begin(), shown.end(), isMark)) return shown;
    QString out = shown;
    for (QChar& c : out) {
        switch (c.unicode()) {
            case kLineFeedMark:
                c = u'\n';
                continue;
            case kCarriageReturnMark:
                c = u'\r';
                continue;
            case kTabMark:
                c = u'\t';
                continue;
            case kZeroByteMark:
                c = QChar(CodePage::kZeroByteSymbol);
                continue;
            default:
                break;
        }
        if (c.unicode() < kByteMarkBase || c.unicode() > kByteMarkLast) continue;
        // The character this page gives the byte, if that is a character shown by this mark.
        const std::string byte(1, static_cast<char>(c.unicode() - kByteMarkBase));
        const QString pageChar = zarn::qt::decode(codePage, byte);
        if (pageChar.size() == 1 && markOf(pageChar[0].unicode(), codePage) == c.unicode())
            c = pageChar[0];
    }
    return out;
}

bool isMark(QChar c) {
    const char16_t u = c.unicode();
    return u == kLineFeedMark || u == kCarriageReturnMark || u == kTabMark || u == kZeroByteMark ||
           (u >= kByteMarkBase && u <= kByteMarkLast);
}

}  // namespace zarn::VisibleText
