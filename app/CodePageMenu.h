#pragma once

#include <QByteArray>
#include <functional>

class QMenu;
class QWidget;

namespace zarn {

// The Windows code pages in which the window can show the texts, single-byte and double-byte.
inline constexpr const char* kWindowsCodePages[] = {
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254",
    "windows-1255", "windows-1256", "windows-1257", "windows-1258", "windows-874",
    "windows-932",  "windows-936",  "windows-949",  "windows-950"};

// A "Code page" menu (object name "CodePageMenu") of those pages, each named with its script
// ("Cyrillic (windows-1251)"), the one in use checked. Choosing a page calls `choose` with its
// name.
QMenu* makeCodePageMenu(QWidget* parent, const QByteArray& current,
                        std::function<void(const QByteArray&)> choose);

}  // namespace zarn
