#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "DialogScript.h"
#include "TestFiles.h"

// What the window tests share: bounded waits, a program folder of their own and a way to click
// a button and answer the dialogs it brings up.

constexpr int kWait = 10000;  // ms: every wait is bounded

// A program folder (dat/ and palette.bin) and a folder for the containers the user picks.
struct Folders {
    QTemporaryDir root;
    QString program = root.filePath(QStringLiteral("program"));
    QString exportFolder = program + QStringLiteral("/dat");
    QString sources = root.filePath(QStringLiteral("sources"));

    Folders() {
        QDir().mkpath(exportFolder);
        QDir().mkpath(sources);
        writeFile(program + QStringLiteral("/palette.bin"), paletteBytes());
    }
    QString source(const QString& name) const { return sources + u'/' + name; }
};

// Runs `action` (a click, a key) and answers the dialogs it brings up; fails the test when they
// differ.
#define RUN_AND_ANSWER(action, ...)                                          \
    do {                                                                     \
        DialogScript script_({__VA_ARGS__});                                 \
        action;                                                              \
        QTRY_VERIFY_WITH_TIMEOUT(script_.finished(), kWait);                 \
        QVERIFY2(script_.problems().isEmpty(),                               \
                 qPrintable(script_.problems().join(QStringLiteral("; ")))); \
    } while (false)

// Clicks `button` and answers the dialogs it brings up.
#define CLICK_AND_ANSWER(button, ...) RUN_AND_ANSWER((button)->click(), __VA_ARGS__)
