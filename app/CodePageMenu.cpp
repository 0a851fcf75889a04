#include "CodePageMenu.h"

#include <QActionGroup>
#include <QMenu>

namespace zarn {

namespace {

QString scriptOf(const QByteArray& name) {
    static const std::pair<const char*, const char*> kScripts[] = {
        {"windows-1250", "Central European"},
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
    for (const auto& [page, script] : kScripts) {
        if (name == page) return QString::fromLatin1(script);
    }
    return {};
}

}  // namespace

QMenu* makeCodePageMenu(QWidget* parent, const QByteArray& current,
                        std::function<void(const QByteArray&)> choose) {
    auto* menu = new QMenu(QStringLiteral("Code page"), parent);
    menu->setObjectName(QStringLiteral("CodePageMenu"));
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    for (const char* page : kWindowsCodePages) {
        const QByteArray name(page);
        QAction* action = menu->addAction(scriptOf(name) + QStringLiteral(" (") +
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
