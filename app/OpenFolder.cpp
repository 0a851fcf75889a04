/*
 * Picks the start folder for the open dialog by testing candidates in order of preference and
 * returning the first that is an existing directory. The home folder comes last and is returned
 * untested.
 */
#include "OpenFolder.h"

#include <QDir>
#include <QFileInfo>

namespace zarn {

namespace {

// "E:\Games\..." as a path inside Wine's drive mapping: prefix/dosdevices/e:/Games/...
QString throughWineDrive(const QString& windowsPath, const QString& winePrefix) {
    // An empty result means there is no mapping; isFolder() turns it down, so the caller needs no
    // test of its own.
    if (winePrefix.isEmpty() || windowsPath.size() < 3 || windowsPath[1] != u':') return {};
    QString rest = windowsPath.mid(2);
    rest.replace(u'\\', u'/');
    return winePrefix + QStringLiteral("/dosdevices/") + windowsPath.left(2).toLower() + rest;
}

bool isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

QString initialOpenFolder(const QString& lastFileName, const QString& homeFolder,
                          const QString& winePrefix) {
    const QString gameFolder = QString::fromLatin1(kGameFolder);
#ifdef Q_OS_WIN
    if (isFolder(gameFolder)) return gameFolder;
#else
    const QString mapped = throughWineDrive(gameFolder, winePrefix);
    // Wine's drive entries are normally symbolic links, so the canonical path shows the real
    // folder instead of one below dosdevices.
    if (isFolder(mapped)) return QFileInfo(mapped).canonicalFilePath();
#endif
    if (!lastFileName.isEmpty()) {
        const QString lastFolder = QFileInfo(lastFileName).absolutePath();
        if (isFolder(lastFolder)) return lastFolder;
    }
    return homeFolder;
}

QString defaultWinePrefix() {
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    return prefix.isEmpty() ? QDir::homePath() + QStringLiteral("/.wine") : prefix;
}

}  // namespace zarn
