#pragma once

// The system converter behind CodePage: ICU on Linux (ConverterIcu.cpp), the Win32 conversions
// on Windows (ConverterWin32.cpp). CodePage asks it about single bytes and byte pairs once,
// when it builds its tables; everything else is table look-ups shared by both systems.

#include <memory>
#include <string>
#include <string_view>

namespace zarn::codepage {

enum class PageWidth { Single, Double, Unsupported };
enum class Decoded { Char, Incomplete, Undefined };

class Converter {
public:
    virtual ~Converter() = default;

    virtual PageWidth width() const = 0;
    // "windows-1252" for a Windows code page, else the page's IANA name ("KOI8-R").
    virtual std::string standardName() const = 0;
    // Converts exactly `bytes` (one or two) to one UTF-16 character: Incomplete for a lead
    // byte on its own, Undefined when the page has no single character for them.
    virtual Decoded decodeOne(std::string_view bytes, char16_t& shown) = 0;
    // True when the page writes `shown` as exactly `bytes`, without approximating it.
    virtual bool encodesTo(char16_t shown, std::string_view bytes) = 0;
};

// The converter of that name ("windows-1252", "cp1252", "Shift_JIS", ...), nullptr when the
// system has none.
std::unique_ptr<Converter> openConverter(const std::string& name);

}  // namespace zarn::codepage
