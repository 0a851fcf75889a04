/*
 * Each function only converts argument and result types and leaves the work to CodePage. QString
 * input is handed on as a view, so no characters are copied on the way in.
 */
#pragma once

// The code page for Qt code: the same conversions with QString, whose UTF-16 units are the
// code page's characters.

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

#include "CodePage.h"

namespace zarn::qt {

// The view points into the QString's own buffer, so it holds only while that string lives and is
// not changed.
inline std::u16string_view view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())};
}

inline QString decode(const CodePage& page, std::string_view bytes) {
    return QString::fromStdU16String(page.decode(bytes));
}

inline bool encode(const CodePage& page, const QString& text, std::string& out,
                   qsizetype* badIndex = nullptr) {
    std::size_t index = 0;
    const bool encoded = page.encode(view(text), out, &index);
    // Written only on failure; after a success the caller's value stays as it was.
    if (!encoded && badIndex != nullptr) *badIndex = qsizetype(index);
    return encoded;
}

inline bool canEncode(const CodePage& page, const QString& text) {
    return page.canEncode(view(text));
}

inline QByteArray name(const CodePage& page) { return QByteArray::fromStdString(page.name()); }

inline std::optional<CodePage> byName(const QByteArray& name) {
    return CodePage::byName(std::string_view(name.constData(), std::size_t(name.size())));
}

inline QByteArray localeDefaultName() {
    return QByteArray::fromStdString(CodePage::localeDefaultName());
}

}  // namespace zarn::qt
