#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

#include "WindowFixture.h"

// What the README's screenshot tools share: opens `container` in `form` through the real open
// dialog, as a user would, lets `arrange` set the window up and saves what the window shows into
// `picture`. Returns the exit status: 0 once the picture is saved.
//
// Everything waits for what the window does, never for time: the script answers the dialogs as
// they come up, and the picture is taken once the events that arranging posted (the editor, the
// scroll bars' layout) have been handled.
inline int openArrangeAndSave(TForm1& form, const QString& container, const QString& picture,
                              const std::function<void()>& arrange) {
    form.show();
    int status = 1;
    QTimer::singleShot(0, [&] {
        if (const QString failed = openThroughDialog(form, container); !failed.isEmpty()) {
            qCritical("the Open did not complete: %s", qPrintable(failed));
            QApplication::exit(1);
            return;
        }
        arrange();
        QTimer::singleShot(0, [&] {
            QCoreApplication::sendPostedEvents();
            status = form.grab().save(picture) ? 0 : 1;
            QApplication::exit(status);
        });
    });
    QTimer::singleShot(30000, [] { QApplication::exit(1); });  // never hangs
    QApplication::exec();
    return status;
}
