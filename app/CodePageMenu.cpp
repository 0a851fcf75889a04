/*
 * Builds a menu of mutually exclusive, checkable actions from a fixed table. A page's table name
 * goes into the visible label, becomes the action's object name, is compared with `current` and is
 * what `choose` receives, so changing its spelling changes all four. The menu owns the group and
 * the actions, and everything goes when it is deleted.
 */
#include "CodePageMenu.h"

#include <QActionGroup>
#include <QMenu>

namespace zarn {

namespace {

// The Windows code pages in which the window can show the texts, single-byte and double-byte,
// each with the script it is for.
struct WindowsCodePage {
    const char* name;
    const char* script;
};
constexpr WindowsCodePage kWindowsCodePages[] = {{"windows-1250", "Central European"},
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

}  // namespace

QMenu* makeCodePageMenu(QWidget* parent, const QByteArray& current,
                        std::function<void(const QByteArray&)> choose) {
    auto* menu = new QMenu(QStringLiteral("Code page"), parent);
    menu->setObjectName(QStringLiteral("CodePageMenu"));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const WindowsCodePage& page : kWindowsCodePages) {
        const QByteArray name(page.name);
        QAction* action = menu->addAction(QString::fromLatin1(page.script) + QStringLiteral(" (") +
                                          QString::fromLatin1(name) + u')');
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        // An exact, case-sensitive match: with "Windows-1251" or a page outside the table as
        // `current`, no entry starts checked.
        action->setChecked(name == current);
        group->addAction(action);
        // The lambda copies `choose` and `name`, since both are gone before the user can pick an
        // entry. setChecked() does not emit triggered, so building the menu calls nothing; picking
        // the page already checked does call `choose` again.
        QObject::connect(action, &QAction::triggered, menu, [choose, name] { choose(name); });
    }
    return menu;
}

}  // namespace zarn
