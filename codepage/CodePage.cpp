#include "CodePage.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zarn {

struct CodePage::Tables {
    // bytesOfChar values at or above this are two-byte sequences: kPair | lead << 8 | trail.
    static constexpr std::int32_t kPair = 0x10000;

    QByteArray name;
    bool doubleByte = false;
    // A byte on its own: the page's character, or a stand-in (also for a lead byte that no
    // valid trail byte follows).
    std::array<char16_t, 256> charOfByte{};
    std::array<bool, 256> leadByte{};
    // Double-byte pages: the character of lead << 8 | trail, 0 when the two bytes are not one
    // character that converts back to exactly them.
    std::vector<char16_t> charOfPair;
    // The byte (below kPair) or byte pair that decodes to a character, -1 for none.
    std::vector<std::int32_t> bytesOfChar = std::vector<std::int32_t>(0x10000, -1);

    bool assign(char16_t shown, std::int32_t bytes) {
        if (bytesOfChar[shown] >= 0) return false;
        bytesOfChar[shown] = bytes;
        return true;
    }
};

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Opens the converter with both directions set to stop at anything the page lacks, so that
// nothing is approximated or replaced.
Converter openConverter(const QByteArray& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    if (U_FAILURE(status)) return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

enum class PageWidth { Single, Double, Unsupported };

PageWidth widthOf(UConverter* converter) {
    const UConverterType type = ucnv_getType(converter);
    switch (ucnv_getMaxCharSize(converter)) {
        case 1:
            return type == UCNV_SBCS || type == UCNV_LATIN_1 || type == UCNV_US_ASCII
                       ? PageWidth::Single
                       : PageWidth::Unsupported;
        case 2:
            return type == UCNV_DBCS || type == UCNV_MBCS ? PageWidth::Double
                                                          : PageWidth::Unsupported;
        default:
            return PageWidth::Unsupported;
    }
}

// A readable name: the Windows name of a Windows code page ("windows-1252", "windows-932"
// rather than ICU's "ibm-5348_P100-1997"), else the IANA name ("KOI8-R").
QByteArray standardNameOf(UConverter* converter, const QByteArray& requested) {
    UErrorCode status = U_ZERO_ERROR;
    const char* internal = ucnv_getName(converter, &status);
    if (U_FAILURE(status) || internal == nullptr) return requested;
    auto standardName = [internal](const char* standard) {
        UErrorCode nameStatus = U_ZERO_ERROR;
        const char* name = ucnv_getStandardName(internal, standard, &nameStatus);
        return U_SUCCESS(nameStatus) && name != nullptr ? QByteArray(name) : QByteArray();
    };
    const QByteArray windows = standardName("WINDOWS");
    bool numbered = false;
    const int number = windows.startsWith("windows-") ? windows.mid(8).toInt(&numbered) : 0;
    if (numbered && number < 10000) return windows;
    for (const QByteArray& name : {standardName("IANA"), windows, standardName("MIME")}) {
        if (!name.isEmpty()) return name;
    }
    return QByteArray(internal);
}

enum class Decoded { Char, Incomplete, Undefined };

// Converts exactly `bytes` to one UTF-16 character.
Decoded decodeOne(UConverter* converter, std::string_view bytes, char16_t& shown) {
    std::array<UChar, 4> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        ucnv_toUChars(converter, buffer.data(), static_cast<int32_t>(buffer.size()), bytes.data(),
                      static_cast<int32_t>(bytes.size()), &status);
    if (status == U_TRUNCATED_CHAR_FOUND) return Decoded::Incomplete;
    if (U_FAILURE(status) || length != 1) return Decoded::Undefined;
    shown = static_cast<char16_t>(buffer[0]);
    return Decoded::Char;
}

// True when the page writes `shown` back as exactly `bytes` (not as another sequence that
// also reads as it).
bool encodesTo(UConverter* converter, char16_t shown, std::string_view bytes) {
    std::array<char, 8> buffer{};
    UErrorCode status = U_ZERO_ERROR;
    const UChar source = shown;
    const int32_t length = ucnv_fromUChars(
        converter, buffer.data(), static_cast<int32_t>(buffer.size()), &source, 1, &status);
    return U_SUCCESS(status) && std::string_view(buffer.data(), std::size_t(length)) == bytes;
}

}  // namespace

CodePage::CodePage(std::shared_ptr<const Tables> tables) : tables_(std::move(tables)) {}

std::optional<CodePage> CodePage::byName(const QByteArray& name) {
    const QByteArray trimmed = name.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    QList<QByteArray> candidates;
    const bool allDigits =
        std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (allDigits) candidates << "windows-" + trimmed << "cp" + trimmed;
    candidates << trimmed;

    for (const QByteArray& candidate : candidates) {
        Converter converter = openConverter(candidate);
        if (!converter) continue;
        const PageWidth width = widthOf(converter.get());
        if (width == PageWidth::Unsupported) return std::nullopt;

        auto tables = std::make_shared<Tables>();
        tables->name = standardNameOf(converter.get(), candidate);
        tables->doubleByte = width == PageWidth::Double;
        for (int value = 0; value < 256; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            const char source = static_cast<char>(byte);
            char16_t shown = static_cast<char16_t>(kUndefinedByteBase + byte);
            char16_t pageChar = 0;
            if (byte == 0) {
                shown = kZeroByteSymbol;
            } else {
                switch (decodeOne(converter.get(), std::string_view(&source, 1), pageChar)) {
                    case Decoded::Char:
                        // Two bytes of one character could not both survive a round trip.
                        if (tables->bytesOfChar[pageChar] < 0) shown = pageChar;
                        break;
                    case Decoded::Incomplete:
                        tables->leadByte[byte] = true;
                        break;
                    case Decoded::Undefined:
                        break;
                }
            }
            tables->charOfByte[byte] = shown;
            if (!tables->assign(shown, byte)) return std::nullopt;  // a page using U+F7xx
        }
        if (tables->doubleByte) {
            tables->charOfPair.assign(0x10000, 0);
            for (int lead = 1; lead < 256; ++lead) {
                if (!tables->leadByte[std::size_t(lead)]) continue;
                for (int trail = 1; trail < 256; ++trail) {
                    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                    const std::string_view bytes(pair, 2);
                    char16_t shown = 0;
                    if (decodeOne(converter.get(), bytes, shown) != Decoded::Char) continue;
                    if (!encodesTo(converter.get(), shown, bytes)) continue;
                    const std::int32_t code = lead << 8 | trail;
                    if (tables->assign(shown, Tables::kPair | code)) {
                        tables->charOfPair[std::size_t(code)] = shown;
                    }
                }
            }
        }
        tables->bytesOfChar[0] = 0;  // U+0000, should it ever get into a text
        return CodePage(std::move(tables));
    }
    return std::nullopt;
}

QByteArray CodePage::name() const { return tables_->name; }

QString CodePage::decode(std::string_view bytes) const {
    const Tables& tables = *tables_;
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (tables.leadByte[byte] && i + 1 < bytes.size()) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            const char16_t pairChar = tables.charOfPair[std::size_t(byte << 8 | trail)];
            if (pairChar != 0) {
                text.append(QChar(pairChar));
                ++i;
                continue;
            }
        }
        text.append(QChar(tables.charOfByte[byte]));
    }
    return text;
}

bool CodePage::encode(const QString& text, std::string& out, qsizetype* badIndex) const {
    const Tables& tables = *tables_;
    out.clear();
    out.reserve(static_cast<std::size_t>(text.size()));
    std::vector<std::size_t> startOfChar;  // double-byte pages: where each character's bytes begin
    if (tables.doubleByte) startOfChar.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::int32_t bytes = tables.bytesOfChar[text[i].unicode()];
        if (bytes < 0) {
            if (badIndex != nullptr) *badIndex = i;
            return false;
        }
        if (tables.doubleByte) startOfChar.push_back(out.size());
        if (bytes >= Tables::kPair) {
            out.push_back(static_cast<char>((bytes >> 8) & 0xFF));
            out.push_back(static_cast<char>(bytes & 0xFF));
        } else {
            out.push_back(static_cast<char>(bytes));
        }
    }
    if (!tables.doubleByte) return true;

    // A stand-in for a lone lead byte followed by a character whose byte completes it would be
    // read back as another character: refused, so that what is shown is what the file holds.
    const QString readBack = decode(out);
    if (readBack == text) return true;
    qsizetype differs = 0;
    while (differs < text.size() && differs < readBack.size() &&
           readBack[differs] == text[differs]) {
        ++differs;
    }
    if (badIndex != nullptr) *badIndex = differs;
    out.resize(startOfChar[std::size_t(differs)]);
    return false;
}

bool CodePage::canEncode(const QString& text) const {
    std::string bytes;
    return encode(text, bytes);
}

QByteArray CodePage::localeDefaultName() { return localeDefaultNameFor(QLocale::system()); }

QByteArray CodePage::localeDefaultNameFor(const QLocale& locale) {
    const bool cyrillic = locale.script() == QLocale::CyrillicScript;
    switch (locale.language()) {
        case QLocale::Russian:
        case QLocale::Ukrainian:
        case QLocale::Bulgarian:
        case QLocale::Belarusian:
        case QLocale::Macedonian:
        case QLocale::Kazakh:
        case QLocale::Kyrgyz:
        case QLocale::Mongolian:
        case QLocale::Tatar:
        case QLocale::Bashkir:
        case QLocale::Tajik:
            return "windows-1251";
        case QLocale::Serbian:
        case QLocale::Bosnian:
            return cyrillic ? "windows-1251" : "windows-1250";
        case QLocale::Polish:
        case QLocale::Czech:
        case QLocale::Slovak:
        case QLocale::Hungarian:
        case QLocale::Slovenian:
        case QLocale::Croatian:
        case QLocale::Romanian:
        case QLocale::Albanian:
        case QLocale::Turkmen:
        case QLocale::UpperSorbian:
        case QLocale::LowerSorbian:
            return "windows-1250";
        case QLocale::Greek:
            return "windows-1253";
        case QLocale::Turkish:
            return "windows-1254";
        case QLocale::Azerbaijani:
        case QLocale::Uzbek:
            return cyrillic ? "windows-1251" : "windows-1254";
        case QLocale::Hebrew:
            return "windows-1255";
        case QLocale::Arabic:
        case QLocale::Persian:
        case QLocale::Urdu:
        case QLocale::Uyghur:
            return "windows-1256";
        case QLocale::Lithuanian:
        case QLocale::Latvian:
        case QLocale::Estonian:
            return "windows-1257";
        case QLocale::Vietnamese:
            return "windows-1258";
        case QLocale::Thai:
            return "windows-874";
        case QLocale::Japanese:
            return "windows-932";
        case QLocale::Korean:
            return "windows-949";
        case QLocale::Chinese:
            // Traditional script (Taiwan, Hong Kong, Macao) has its own page.
            return locale.script() == QLocale::TraditionalChineseScript ? "windows-950"
                                                                        : "windows-936";
        default:
            return "windows-1252";
    }
}

}  // namespace zarn
