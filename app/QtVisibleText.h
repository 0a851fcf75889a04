#pragma once

// The visible marks of editing/VisibleText.h for QString: the same rule, and a text with
// nothing to mark is shared, not copied (the usual case while the grid is drawn).

#include <QString>
#include <algorithm>

#include "QtCodePage.h"
#include "VisibleText.h"

namespace zarn::VisibleText {

inline QString shown(const QString& decoded, const CodePage& codePage) {
    qsizetype first = 0;
    while (first < decoded.size() && !markOf(decoded[first].unicode(), codePage)) ++first;
    if (first == decoded.size()) return decoded;

    QString out = decoded;
    for (qsizetype i = first; i < out.size(); ++i) {
        if (const char16_t mark = markOf(out[i].unicode(), codePage)) out[i] = QChar(mark);
    }
    return out;
}

inline QString decoded(const QString& shown, const CodePage& codePage) {
    const auto marked = [](QChar c) { return isMark(c.unicode()); };
    if (std::none_of(shown.begin(), shown.end(), marked)) return shown;
    QString out = shown;
    for (QChar& c : out) c = QChar(unmarked(c.unicode(), codePage));
    return out;
}

inline bool isMark(QChar c) { return isMark(c.unicode()); }

}  // namespace zarn::VisibleText
