/*
 * Answers CodePage's questions about single bytes and byte pairs through an ICU converter.
 * openConverter opens the converter and makes it stop at unmappable input before handing it to
 * IcuConverter, which owns it from then on. The decoding and encoding answers rely on that
 * setting: ICU's default would substitute a character and report success.
 */
#include <unicode/ucnv.h>

#include <array>
#include <charconv>

#include "Converter.h"

namespace zarn::codepage {

namespace {

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

class IcuConverter : public Converter {
public:
    IcuConverter(UConverter* converter, std::string requested)
        : converter_(converter), requested_(std::move(requested)) {}

    // The size alone does not decide: UTF-16 also reports two bytes per UChar, but its type is
    // neither DBCS nor MBCS, so it is refused. UTF-8 reports three and reaches the default.
    PageWidth width() const override {
        const UConverterType type = ucnv_getType(converter_.get());
        switch (ucnv_getMaxCharSize(converter_.get())) {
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

    // The Windows name of a Windows code page ("windows-1252", "windows-932" rather than
    // ICU's "ibm-5348_P100-1997"), else the IANA name ("KOI8-R").
    std::string standardName() const override {
        UErrorCode status = U_ZERO_ERROR;
        const char* internal = ucnv_getName(converter_.get(), &status);
        if (U_FAILURE(status) || internal == nullptr) return requested_;
        auto standardName = [internal](const char* standard) {
            // Each lookup needs a fresh status, since ICU functions do nothing when handed one
            // that already holds a failure.
            UErrorCode nameStatus = U_ZERO_ERROR;
            const char* name = ucnv_getStandardName(internal, standard, &nameStatus);
            return U_SUCCESS(nameStatus) && name != nullptr ? std::string(name) : std::string();
        };
        const std::string windows = standardName("WINDOWS");
        constexpr std::string_view prefix = "windows-";
        if (windows.starts_with(prefix)) {
            int number = 0;
            const char* digits = windows.data() + prefix.size();
            const char* end = windows.data() + windows.size();
            const auto [stop, error] = std::from_chars(digits, end, number);
            // The rest of the name must be one number below 10000: "windows-932" passes, while
            // "windows-20866" goes on to the IANA name.
            if (error == std::errc() && stop == end && number < 10000) return windows;
        }
        for (const std::string& name : {standardName("IANA"), windows, standardName("MIME")}) {
            if (!name.empty()) return name;
        }
        return internal;
    }

    Decoded decodeOne(std::string_view bytes, char16_t& shown) override {
        std::array<UChar, 4> buffer{};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_toUChars(converter_.get(), buffer.data(), static_cast<int32_t>(buffer.size()),
                          bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        // Tested before U_FAILURE, which is also true for this code and would turn a lead byte
        // into Undefined.
        if (status == U_TRUNCATED_CHAR_FOUND) return Decoded::Incomplete;
        // A character outside the BMP takes two UTF-16 units, so it counts as Undefined too; shown
        // is then left untouched.
        if (U_FAILURE(status) || length != 1) return Decoded::Undefined;
        shown = static_cast<char16_t>(buffer[0]);
        return Decoded::Char;
    }

    bool encodesTo(char16_t shown, std::string_view bytes) override {
        std::array<char, 8> buffer{};
        UErrorCode status = U_ZERO_ERROR;
        const UChar source = shown;
        const int32_t length =
            ucnv_fromUChars(converter_.get(), buffer.data(), static_cast<int32_t>(buffer.size()),
                            &source, 1, &status);
        // On overflow length can exceed the buffer, so the status is tested before the view is
        // built.
        return U_SUCCESS(status) && std::string_view(buffer.data(), std::size_t(length)) == bytes;
    }

private:
    std::unique_ptr<UConverter, ConverterCloser> converter_;
    std::string requested_;
};

}  // namespace

// Both directions stop at anything the page lacks, so that nothing is approximated or
// replaced.
std::unique_ptr<Converter> openConverter(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status)) return nullptr;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &status);
    // One check covers both calls, because the second leaves an earlier failure in place.
    if (U_FAILURE(status)) return nullptr;
    return std::make_unique<IcuConverter>(converter.release(), name);
}

}  // namespace zarn::codepage
