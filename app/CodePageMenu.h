#pragma once

#include <QByteArray>
#include <functional>

class QMenu;
class QWidget;

namespace zarn {

// A "Code page" menu (object name "CodePageMenu") of the Windows code pages in which the
// window can show the texts, single-byte and double-byte, each named with its script
// ("Cyrillic (windows-1251)"), the one in use checked. Choosing a page calls `choose` with its
// name.
QMenu* makeCodePageMenu(QWidget* parent, const QByteArray& current,
                        std::function<void(const QByteArray&)> choose);

}  // namespace zarn
