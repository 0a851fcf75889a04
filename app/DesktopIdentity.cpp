#include "DesktopIdentity.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>

namespace zarn {

void setUpDesktopIdentity() {
    const QString id = QStringLiteral(ZARN_APP_ID);
    QGuiApplication::setDesktopFileName(id);
    // The icons are built in as icons/SIZExSIZE/apps/ID.png, the hicolor theme's layout.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs))
        icon.addFile(sizes.filePath(size + QStringLiteral("/apps/") + id + QStringLiteral(".png")));
    QGuiApplication::setWindowIcon(icon);
}

}  // namespace zarn
