#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zarn {

// The code page in which item texts (raw bytes) are shown and edited: a single-byte page
// (windows-1252, windows-1251, ...) or a double-byte one (windows-932, 936, 949, 950).
// Characters are UTF-16 code units; the window adapts them to QString (QtCodePage.h).
//
// Every byte string decodes to characters and encodes back to the same bytes:
// - bytes the page defines decode to the page's character (the system's converter: ICU on
//   Linux, MultiByteToWideChar on Windows, made to agree byte for byte); in a double-byte page
//   a lead byte and its trail byte decode to one character when the page writes that
//   character back as exactly those two bytes;
// - the zero byte decodes to U+2400 SYMBOL FOR NULL, so it stays visible inside a text;
// - a byte for which the page has no character (0xD2 in windows-1253, say), and a lead byte
//   that no valid trail byte follows, decodes to the private-use character U+F700 + byte
//   (0xD2 -> U+F7D2). So do the bytes 0x80-0x9F that a Windows page leaves unassigned (0x81,
//   0x8D, ... in windows-1252, 0x98 in windows-1251), which the converters carry as C1 controls:
//   every byte without a character is held one way, in every page.
// Encoding accepts exactly the characters that decoding produces (and U+0000), nothing that
// would only be approximated, and in a double-byte page no stand-in for a lead byte right
// before a character whose byte would complete it: what is shown is what the file will hold.
class CodePage {
public:
    static constexpr char16_t kZeroByteSymbol = u'\u2400';
    static constexpr char16_t kUndefinedByteBase = u'\uF700';

    // The system's default page as a name byName accepts ("windows-1252", ...): on Windows the
    // ANSI code page (GetACP); elsewhere the page that the user's locale would have on
    // Windows, the locale taken from LC_ALL, LC_MESSAGES or LANG (the first one set; a first
    // LANGUAGE entry that names another language, script or territory wins over it).
    static std::string localeDefaultName();
    // The same rule for one locale name: "ru_RU.UTF-8", "sr_RS@latin", "sr_Latn_RS", "zh-TW",
    // "C". Unknown names give windows-1252.
    static std::string localeDefaultNameFor(std::string_view localeName);

    // "windows-1252", "cp1252", "1252", "windows-874", "932", "KOI8-R", ...; nullopt when no
    // single- or double-byte page of that name exists (UTF-8 and the like are refused).
    static std::optional<CodePage> byName(std::string_view name);

    // The page's standard name: "windows-1252" for "cp1252" or "1252", "windows-932" for
    // "Shift_JIS".
    std::string name() const;

    std::u16string decode(std::string_view bytes) const;
    // The same into `out` (its room kept, for decoding many texts one after another).
    void decode(std::string_view bytes, std::u16string& out) const;
    // False when a character of text has no byte in this page; badIndex then receives its
    // index in text and out holds the bytes of the characters before it.
    bool encode(std::u16string_view text, std::string& out, std::size_t* badIndex = nullptr) const;
    bool canEncode(std::u16string_view text) const;

    // Internal: the page's byte tables, built once per byName.
    struct Tables;

private:
    explicit CodePage(std::shared_ptr<const Tables> tables);

    std::shared_ptr<const Tables> tables_;
};

}  // namespace zarn
