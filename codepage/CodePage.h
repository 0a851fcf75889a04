#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarn {

// The code page in which item texts (raw bytes) are shown and edited: a single-byte page
// (windows-1252, windows-1251, ...) or a double-byte one (windows-932, 936, 949, 950).
//
// Every byte string decodes to characters and encodes back to the same bytes:
// - bytes the page defines decode to the page's character (ICU's converter tables); in a
//   double-byte page a lead byte and its trail byte decode to one character when the page
//   writes that character back as exactly those two bytes;
// - the zero byte decodes to U+2400 SYMBOL FOR NULL, so it stays visible inside a text;
// - a byte for which the converter has no character (0xD2 in windows-1253, say), and a lead
//   byte that no valid trail byte follows, decodes to the private-use character
//   U+F700 + byte (0xD2 -> U+F7D2). ICU gives the unassigned bytes of windows-1252 (0x81,
//   0x8D, ...) the C1 controls of the same value, as Windows does.
// Encoding accepts exactly the characters that decoding produces (and U+0000), nothing that
// would only be approximated, and in a double-byte page no stand-in for a lead byte right
// before a character whose byte would complete it: what is shown is what the file will hold.
class CodePage {
public:
    static constexpr char16_t kZeroByteSymbol = u'\u2400';
    static constexpr char16_t kUndefinedByteBase = u'\uF700';

    // The Windows ANSI code page that the user's locale (QLocale::system(), which follows
    // LC_ALL / LANG) would have on Windows, as a converter name ("windows-1252", ...).
    static QByteArray localeDefaultName();
    // The same rule for any locale.
    static QByteArray localeDefaultNameFor(const QLocale& locale);

    // "windows-1252", "cp1252", "1252", "windows-874", "932", "KOI8-R", ...; nullopt when no
    // single- or double-byte converter of that name exists (UTF-8 and the like are refused).
    static std::optional<CodePage> byName(const QByteArray& name);

    // The page's standard name: "windows-1252" for "cp1252" or "1252", "windows-932" for
    // "Shift_JIS".
    QByteArray name() const;

    QString decode(std::string_view bytes) const;
    // False when a character of text has no byte in this page; badIndex then receives its
    // index in text and out holds the bytes of the characters before it.
    bool encode(const QString& text, std::string& out, qsizetype* badIndex = nullptr) const;
    bool canEncode(const QString& text) const;

private:
    struct Tables;
    explicit CodePage(std::shared_ptr<const Tables> tables);

    std::shared_ptr<const Tables> tables_;
};

}  // namespace zarn
