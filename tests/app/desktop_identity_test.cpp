// The program's name for the desktop and its window icon agree with the release's desktop entry
// and icon files.
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QTest>
#include <algorithm>

#include "DesktopIdentity.h"

// Checks what zarn::setUpDesktopIdentity() sets in the running application, and the files under
// release/, against values compiled in as macros. The first test makes the call itself and the
// second only reads the source tree, so neither depends on the order they run in.
class DesktopIdentityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesTheDesktopEntryAndSetsTheIcon() {
        const QString displayName = QGuiApplication::applicationDisplayName();
        zarn::setUpDesktopIdentity();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(ZARN_APP_ID));
        QCOMPARE(QGuiApplication::applicationDisplayName(), displayName);  // captions stay

        // The compiled-in list must ascend: availableSizes() promises no order, so the icon's
        // sizes are sorted by width before the two lists are compared.
        QList<QSize> expected;
        for (const QString& size : QStringLiteral(ZARN_ICON_SIZES).split(u','))
            expected << QSize(size.toInt(), size.toInt());
        QList<QSize> sizes = QGuiApplication::windowIcon().availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, expected);
        for (const QSize& size : expected)
            QCOMPARE(QGuiApplication::windowIcon().pixmap(size).size(), size);
    }

    void desktopEntryIsNamedByTheId() {
        QFile entry(QStringLiteral(ZARN_SOURCE_DIR "/release/" ZARN_APP_ID ".desktop"));
        QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
        const QByteArray text = entry.readAll();
        // The line breaks on both sides make the whole line match, so an id with something added
        // fails.
        QVERIFY(text.contains("\nIcon=" ZARN_APP_ID "\n"));
        QVERIFY(text.contains("\nExec=ZarnResTextEdit\n"));
        QVERIFY(QFile::exists(QStringLiteral(ZARN_SOURCE_DIR "/release/" ZARN_APP_ID ".svg")));
    }
};

QTEST_MAIN(DesktopIdentityTest)
#include "desktop_identity_test.moc"
