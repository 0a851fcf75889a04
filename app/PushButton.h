#pragma once

#include <QPushButton>

namespace zarn {

// A push button named `name` (the name tests and styles find it by). It never becomes a dialog's
// default button, so Enter keeps meaning what the focused control makes of it.
inline QPushButton* makeButton(const char* name, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace zarn
