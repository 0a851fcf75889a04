#pragma once

#include <QDir>
#include <QLabel>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "DialogScript.h"
#include "FileSystem.h"
#include "ItemGrid.h"
#include "ItemTableModel.h"
#include "TestFiles.h"
#include "UResText.h"

// What the window tests (and the window's benchmark and screenshot tools) share: bounded waits,
// a program folder of their own, a shown window, an Open through the real dialog, and a way to
// click a button and answer the dialogs it brings up.

constexpr int kWait = 10000;  // ms: every wait is bounded

// The title of the window's message boxes.
const QString kTitle = QStringLiteral("Zarn RES Text Editor");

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

// A window on `folders`' program folder, shown and (where the platform does) exposed.
inline std::unique_ptr<TForm1> makeForm(
    const Folders& folders, const QString& versionFile = QStringLiteral(ZARN_PROGRAM_EXE),
    zarn::FileSystem& fileSystem = zarn::systemFileSystem()) {
    auto form = std::make_unique<TForm1>(folders.program, versionFile, fileSystem);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get())) qWarning("window not exposed");
    return form;
}

// Clicks Open and picks `source` in the open dialog. Returns what went wrong (a dialog not
// answered or not as expected, an Open that did not say "Done"), or nothing.
inline QString openThroughDialog(TForm1& form, const QString& source, int wait = kWait) {
    BoxSeen done;
    DialogScript script({DialogScript::chooseFile(source), DialogScript::readBox(&done)});
    form.btnOpenRes->click();
    if (!QTest::qWaitFor([&] { return script.finished(); }, wait))
        return QStringLiteral("dialogs not answered");
    if (!script.problems().isEmpty()) return script.problems().join(QStringLiteral("; "));
    return done.text == QStringLiteral("Done") ? QString() : done.text;
}

// Waits for the focus in the current text cell's editor and returns it (null when it never
// comes).
inline QLineEdit* focusedEditor(TForm1& form) {
    if (!QTest::qWaitFor([&] { return form.SG1->editor() && form.SG1->editor()->hasFocus(); },
                         kWait))
        return nullptr;
    return form.SG1->editor();
}

// The text cell of `row`.
inline QModelIndex textCell(TForm1& form, int row) {
    return form.itemModel()->index(row, zarn::ItemTableModel::TextColumn);
}

// The texts of the table, byte for byte (as Latin-1).
inline QStringList textsOf(TForm1& form) {
    QStringList texts;
    for (const zarn::ItemRow& row : form.itemTable().rows)
        texts << QString::fromLatin1(row.text.data(), static_cast<qsizetype>(row.text.size()));
    return texts;
}

// What "Edited texts: N" says.
inline QString editCount(TForm1& form) {
    return form.findChild<QLabel*>(QStringLiteral("editCount"))->text();
}

// A window with `texts` open in "menutext.res", active, the focus in the first text cell.
inline std::unique_ptr<TForm1> openWindowWith(const Folders& folders,
                                              const QList<QByteArray>& texts) {
    const QString source = folders.source(QStringLiteral("menutext.res"));
    if (!writeFile(source, textContainerOf(texts))) qWarning("cannot write the container");
    auto form = makeForm(folders);
    const QString failed = openThroughDialog(*form, source);
    if (!failed.isEmpty()) qWarning("the Open did not complete: %s", qPrintable(failed));
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get())) qWarning("window not active");
    form->SG1->setCurrentIndex(textCell(*form, 0));
    form->SG1->setFocus();
    return form;
}

// What the item table shows in a cell.
inline QString cell(TForm1& form, int row, int column) {
    return form.itemModel()->index(row, column).data().toString();
}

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
