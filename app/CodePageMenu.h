#pragma once

#include <QByteArray>
#include <functional>

class QMenu;
class QWidget;

namespace zarn {

// The Windows code pages in which the window can show the texts, single-byte and double-byte,
// each with the script it is for.
struct WindowsCodePage {
    const char* name;
    const char* script;
};
inline constexpr WindowsCodePage kWindowsCodePages[] = {{"windows-1250", "Central European"},
                                                        {"windows-1251", "Cyrillic"},
                                                        {"windows-1252", "Western European"},
                                                        {"windows-1253", "Greek"},
                                                        {"windows-1254", "Turkish"},
                                                        {"windows-1255", "Hebrew"},
                                                        {"windows-1256", "Arabic"},
                                                        {"windows-1257", "Baltic"},
                                                        {"windows-1258", "Vietnamese"},
                                                        {"windows-874", "Thai"},
                                                        {"windows-932", "Japanese"},
                                                        {"windows-936", "Chinese Simplified"},
                                                        {"windows-949", "Korean"},
                                                        {"windows-950", "Chinese Traditional"}};

// A "Code page" menu (object name "CodePageMenu") of those pages, each named with its script
// ("Cyrillic (windows-1251)"), the one in use checked. Choosing a page calls `choose` with its
// name.
QMenu* makeCodePageMenu(QWidget* parent, const QByteArray& current,
                        std::function<void(const QByteArray&)> choose);

}  // namespace zarn
