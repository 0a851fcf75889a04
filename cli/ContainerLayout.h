#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ResFormat.h"  // grouped

namespace zarn {

// The last byte position a container can address: offsets and positions are signed 32-bit.
inline constexpr std::int64_t kLargestPosition = INT32_MAX;

// Where a container laid out as the window's Save lays it out (each text followed by its zero
// byte, the first at dataStart) would put an item beyond kLargestPosition.
struct LayoutOverflow {
    std::size_t item = 0;    // the first item that would start beyond it (the count when end)
    std::int64_t start = 0;  // where that item would start, or where the last item would end
    bool end = false;        // every item starts in range, but the last one ends beyond it
};
std::optional<LayoutOverflow> layoutOverflow(std::int64_t dataStart,
                                             const std::vector<std::uint64_t>& textLengths);

// The message for an overflow of the container written to outputPath.
std::string layoutOverflowMessage(const std::string& outputPath, const LayoutOverflow& overflow);

}  // namespace zarn
