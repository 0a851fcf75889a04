#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarn {

// Container layout: type code (u16), data start (i32), entry 0 (i32), entries 1..N (i32),
// then the items. All little-endian.
inline constexpr int kHeaderFieldsSize = 10;  // type code, data start and entry 0

enum class ContainerKind { Text, Image };

// Whether an item is exported (and so read) at all: images of 0 or 1 bytes carry no picture.
constexpr bool isExported(ContainerKind kind, std::int32_t size) {
    return kind == ContainerKind::Text || size > 1;
}

// Whether an item can be read from a file of fileSize bytes: it is not read at all, or all its
// bytes are in the file. Reading an item that is not ends in "Stream read error".
constexpr bool isItemReadable(ContainerKind kind, std::int32_t position, std::int32_t size,
                              std::int64_t fileSize) {
    if (!isExported(kind, size)) return true;
    return position >= 0 && size >= 0 && (size == 0 || std::int64_t{position} + size <= fileSize);
}

// Text container when the file name without its folder, with a-z upper-cased, contains "TEXT".
// The folder ends at the last '/', '\\' or ':'.
ContainerKind kindOfFileName(std::string_view fullName);

// The file name without its folder, by the same rule.
std::string_view fileNameOf(std::string_view fullName);

// N = (dataStart - 10) div 4, truncating toward zero; below 1 means no items.
std::int32_t itemCountFor(std::int32_t dataStart);

// The "Total Items" figure of the trace: (dataStart - 6) div 4, truncating toward zero.
std::int32_t totalItemsFor(std::int32_t dataStart);

// Two's complement 32-bit arithmetic, done unsigned so that overflow is defined.
constexpr std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::uint16_t readU16(const unsigned char* bytes);
std::int32_t readI32(const unsigned char* bytes);
void appendI32(std::string& out, std::int32_t value);

// 2147483648 as "2,147,483,648": byte counts of this size are read more easily grouped.
std::string grouped(std::int64_t value);

}  // namespace zarn
