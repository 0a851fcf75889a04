#include "CodePageMenu.h"

#include <QActionGroup>
#include <QMenu>

namespace zarn {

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
        action->setData(name);
        action->setCheckable(true);
        action->setChecked(name == current);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, menu, [choose, name] { choose(name); });
    }
    return menu;
}

}  // namespace zarn
