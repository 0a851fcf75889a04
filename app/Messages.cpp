#include "Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <new>

#include "ResError.h"

namespace zarn {

namespace {

void showBox(QMessageBox::Icon icon, const QString& text) {
    // No parent: the box is centred on the screen and modal for the whole application.
    QMessageBox box(icon, QString::fromUtf8(kApplicationTitle), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);  // paths and texts are shown as they are
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

}  // namespace

void setUpApplication() {
    // No display name: the window system would append it to every caption (" — ..."), and the
    // captions are to read exactly as designed. The boxes take the title from kApplicationTitle.
    QCoreApplication::setApplicationName(QStringLiteral("ZarnResTextEdit"));
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
    return message;
}

void showNotice(const QString& text) { showBox(QMessageBox::NoIcon, text); }

void showError(const QString& message) { showBox(QMessageBox::Critical, errorBoxText(message)); }

void showCurrentException() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        showError(QString::fromLatin1(kOutOfMemory));
    } catch (const std::exception& error) {
        // Messages carry file paths and the system's reason texts: both are UTF-8 here.
        showError(QString::fromUtf8(error.what()));
    } catch (...) {
        showError(QStringLiteral("Unknown error"));
    }
}

}  // namespace zarn
