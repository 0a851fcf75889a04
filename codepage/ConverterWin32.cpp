#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "CodePage.h"
#include "Converter.h"

namespace zarn::codepage {

namespace {

// The pages the Windows edition offers, each under the name the Linux edition gives it (ICU's
// standard name), and the other names both editions accept for it. The page tables of both
// editions are compared byte for byte in the code page tests.
struct KnownPage {
    UINT number;
    const char* name;
    std::array<const char*, 4> aliases;
};
constexpr KnownPage kKnownPages[] = {
    {874, "windows-874", {"TIS-620"}},
    {1250, "windows-1250", {}},
    {1251, "windows-1251", {}},
    {1252, "windows-1252", {}},
    {1253, "windows-1253", {}},
    {1254, "windows-1254", {}},
    {1255, "windows-1255", {}},
    {1256, "windows-1256", {}},
    {1257, "windows-1257", {}},
    {1258, "windows-1258", {}},
    {932, "windows-932", {"Shift_JIS", "sjis", "ms932", "x-sjis"}},
    {936, "windows-936", {"GBK", "ms936"}},
    {949, "windows-949", {"ks_c_5601-1987", "uhc", "ms949"}},
    {950, "windows-950", {"Big5", "ms950"}},
    {437, "windows-437", {"IBM437"}},
    {850, "windows-850", {"IBM850"}},
    {852, "windows-852", {"IBM852"}},
    {866, "windows-866", {"IBM866"}},
    {20866, "KOI8-R", {"koi8"}},
    {21866, "KOI8-U", {}},
    {28595, "ISO_8859-5:1988", {"ISO-8859-5", "cyrillic"}},
};

// Names compare as ICU compares them: letters without case, digits, nothing else.
std::string comparable(std::string_view name) {
    std::string result;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            result.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return result;
}

const KnownPage* pageNamed(std::string_view name) {
    const std::string wanted = comparable(name);
    for (const KnownPage& page : kKnownPages) {
        const std::string number = std::to_string(page.number);
        if (wanted == comparable(page.name) || wanted == "windows" + number ||
            wanted == "cp" + number || wanted == "ibm" + number) {
            return &page;
        }
        for (const char* alias : page.aliases) {
            if (alias != nullptr && wanted == comparable(alias)) return &page;
        }
    }
    return nullptr;
}

class Win32Converter : public Converter {
public:
    explicit Win32Converter(const KnownPage& page) : page_(page) {
        CPINFO info{};
        maxCharSize_ = GetCPInfo(page.number, &info) ? info.MaxCharSize : 0;
    }

    PageWidth width() const override {
        switch (maxCharSize_) {
            case 1:
                return PageWidth::Single;
            case 2:
                return PageWidth::Double;
            default:
                return PageWidth::Unsupported;
        }
    }

    std::string standardName() const override { return page_.name; }

    Decoded decodeOne(std::string_view bytes, char16_t& shown) override {
        if (bytes.size() == 1 && maxCharSize_ == 2 &&
            IsDBCSLeadByteEx(page_.number, static_cast<BYTE>(bytes[0]))) {
            return Decoded::Incomplete;
        }
        std::array<wchar_t, 4> buffer{};
        const int length = MultiByteToWideChar(page_.number, MB_ERR_INVALID_CHARS, bytes.data(),
                                               static_cast<int>(bytes.size()), buffer.data(),
                                               static_cast<int>(buffer.size()));
        if (length != 1) return Decoded::Undefined;
        shown = static_cast<char16_t>(buffer[0]);
        return Decoded::Char;
    }

    // No best-fit character, and a character the page lacks (written as the default
    // character) is a refusal.
    bool encodesTo(char16_t shown, std::string_view bytes) override {
        std::array<char, 8> buffer{};
        const wchar_t source = static_cast<wchar_t>(shown);
        BOOL usedDefault = FALSE;
        const int length =
            WideCharToMultiByte(page_.number, WC_NO_BEST_FIT_CHARS, &source, 1, buffer.data(),
                                static_cast<int>(buffer.size()), nullptr, &usedDefault);
        return length > 0 && !usedDefault &&
               std::string_view(buffer.data(), std::size_t(length)) == bytes;
    }

private:
    const KnownPage& page_;
    UINT maxCharSize_ = 0;
};

}  // namespace

std::unique_ptr<Converter> openConverter(const std::string& name) {
    const KnownPage* page = pageNamed(name);
    if (page == nullptr || !IsValidCodePage(page->number)) return nullptr;
    return std::make_unique<Win32Converter>(*page);
}

}  // namespace zarn::codepage

namespace zarn {

// The system's ANSI code page; windows-1252 when it is none that the program offers (UTF-8,
// say, which is no single- or double-byte page).
std::string CodePage::localeDefaultName() {
    const UINT ansi = GetACP();
    for (const codepage::KnownPage& page : codepage::kKnownPages) {
        if (page.number == ansi) return page.name;
    }
    return "windows-1252";
}

}  // namespace zarn
