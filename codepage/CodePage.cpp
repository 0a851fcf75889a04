#include "CodePage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <vector>

namespace zarn {

struct CodePage::Tables {
    QByteArray name;
    std::array<char16_t, 256> charOfByte{};
    // byteOfChar[c] is the byte that decodes to c, or -1 when the page has none.
    std::vector<std::int16_t> byteOfChar = std::vector<std::int16_t>(0x10000, -1);
};

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openConverter(const QByteArray& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    if (U_FAILURE(status)) return nullptr;
    return converter;
}

bool isSingleByte(UConverter* converter) {
    if (ucnv_getMaxCharSize(converter) != 1) return false;
    const UConverterType type = ucnv_getType(converter);
    return type == UCNV_SBCS || type == UCNV_LATIN_1 || type == UCNV_US_ASCII;
}

// A readable name for the converter: the Windows name where the page has one
// ("windows-1252" rather than ICU's "ibm-5348_P100-1997").
QByteArray standardNameOf(UConverter* converter, const QByteArray& requested) {
    UErrorCode status = U_ZERO_ERROR;
    const char* internal = ucnv_getName(converter, &status);
    if (U_FAILURE(status) || internal == nullptr) return requested;
    for (const char* standard : {"IANA", "WINDOWS", "MIME"}) {
        status = U_ZERO_ERROR;
        const char* name = ucnv_getStandardName(internal, standard, &status);
        if (U_SUCCESS(status) && name != nullptr) return QByteArray(name);
    }
    return QByteArray(internal);
}

// The one character the page assigns to byte, or nullopt when the page leaves it undefined.
std::optional<char16_t> pageCharOf(UConverter* converter, unsigned char byte) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::array<UChar, 4> buffer{};
    const char source = static_cast<char>(byte);
    status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, buffer.data(),
                                         static_cast<int32_t>(buffer.size()), &source, 1, &status);
    if (U_FAILURE(status) || length != 1) return std::nullopt;
    return static_cast<char16_t>(buffer[0]);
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
        if (!isSingleByte(converter.get())) return std::nullopt;

        auto tables = std::make_shared<Tables>();
        tables->name = standardNameOf(converter.get(), candidate);
        for (int value = 0; value < 256; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            char16_t shown = static_cast<char16_t>(kUndefinedByteBase + byte);
            if (byte == 0) {
                shown = kZeroByteSymbol;
            } else if (const auto pageChar = pageCharOf(converter.get(), byte)) {
                // Two bytes of one character could not both survive a round trip.
                if (tables->byteOfChar[*pageChar] < 0) shown = *pageChar;
            }
            if (tables->byteOfChar[shown] >= 0) return std::nullopt;  // a page using U+F7xx
            tables->charOfByte[byte] = shown;
            tables->byteOfChar[shown] = static_cast<std::int16_t>(byte);
        }
        tables->byteOfChar[0] = 0;  // U+0000, should it ever get into a text
        return CodePage(std::move(tables));
    }
    return std::nullopt;
}

QByteArray CodePage::name() const { return tables_->name; }

QString CodePage::decode(std::string_view bytes) const {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        *out++ = QChar(tables_->charOfByte[static_cast<unsigned char>(byte)]);
    }
    return text;
}

bool CodePage::encode(const QString& text, std::string& out, qsizetype* badIndex) const {
    out.clear();
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::int16_t byte = tables_->byteOfChar[text[i].unicode()];
        if (byte < 0) {
            if (badIndex != nullptr) *badIndex = i;
            return false;
        }
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

bool CodePage::canEncode(const QString& text) const {
    return std::all_of(text.begin(), text.end(),
                       [this](QChar c) { return tables_->byteOfChar[c.unicode()] >= 0; });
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
        default:
            return "windows-1252";
    }
}

}  // namespace zarn
