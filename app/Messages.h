#pragma once

#include <QString>

namespace zarn {

// The application's title: the caption of every notice, error box and progress dialog. It is
// not the application's display name, which the window system would append to every caption.
inline constexpr char kApplicationTitle[] = "Zarn RES Text Editor";

// Names the application (the program entry and the tests both start it this way).
void setUpApplication();

// The text the error box shows for an error's message: a full stop is appended when the message
// is not empty and its last character's code is greater than that of '.'.
QString errorBoxText(const QString& message);

// The program's own notices: modal, centred on the screen, no icon, one OK button, captioned
// with the application title.
void showNotice(const QString& text);

// The one way every error is shown: modal, centred on the screen, error icon, one OK button,
// the application title as caption and errorBoxText(message).
void showError(const QString& message);

// The error box for whatever a command threw; call it only from inside a catch block.
void showCurrentException();

}  // namespace zarn
