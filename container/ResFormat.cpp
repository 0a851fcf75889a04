/*
 * Works out a container's kind from its file name and its item counts from the data start, and
 * converts integers to and from little-endian bytes on any host. The functions share no state, and
 * the readers check no length: the caller must supply 2 or 4 bytes.
 */
#include "ResFormat.h"

namespace zarn {

std::string_view fileNameOf(std::string_view fullName) {
    // The result points into the caller's characters, so it must not outlive them. A name ending
    // in a separator gives an empty view.
    const auto folderEnd = fullName.find_last_of("/\\:");
    return folderEnd == std::string_view::npos ? fullName : fullName.substr(folderEnd + 1);
}

ContainerKind kindOfFileName(std::string_view fullName) {
    std::string upper(fileNameOf(fullName));
    // Only a-z: bytes of other code page letters stay as they are.
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper.find("TEXT") != std::string::npos ? ContainerKind::Text : ContainerKind::Image;
}

// A data start of 18 gives 2, 9 gives 0 and 6 gives -1.
std::int32_t itemCountFor(std::int32_t dataStart) {
    // In 64 bits: dataStart - 10 must not overflow for a hostile data start near -2^31.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(dataStart) - 10) / 4);
}

std::int32_t totalItemsFor(std::int32_t dataStart) {
    return static_cast<std::int32_t>((static_cast<std::int64_t>(dataStart) - 6) / 4);
}

std::uint16_t readU16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::int32_t readI32(const unsigned char* bytes) {
    // Each byte is widened to unsigned first, as a high byte of 0x80 or more shifted by 24 would
    // not fit an int. FE FF FF FF reads as -2.
    const std::uint32_t value = static_cast<std::uint32_t>(bytes[0]) |
                                (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                (static_cast<std::uint32_t>(bytes[3]) << 24);
    return static_cast<std::int32_t>(value);
}

void appendI32(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const char bytes[4] = {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
                           static_cast<char>((bits >> 16) & 0xFF),
                           static_cast<char>((bits >> 24) & 0xFF)};
    out.append(bytes, 4);
}

std::string grouped(std::int64_t value) {
    // Built front to back: inserting into the digits trips a false -Wrestrict of MinGW's GCC 12.
    const std::string digits = std::to_string(value);
    const std::size_t sign = value < 0 ? 1 : 0;
    std::string out = digits.substr(0, sign);
    for (std::size_t i = sign; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three, but not before the first:
        // -123456 becomes "-123,456".
        if (i > sign && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace zarn
