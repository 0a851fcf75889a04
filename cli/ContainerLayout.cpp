#include "ContainerLayout.h"

#include <algorithm>

namespace zarn {

std::optional<LayoutOverflow> layoutOverflow(std::int64_t dataStart,
                                             const std::vector<std::uint64_t>& textLengths) {
    // No text in memory comes near this; it only keeps the sum from overflowing.
    constexpr std::uint64_t kLongest = std::uint64_t{1} << 40;
    std::int64_t position = dataStart;
    for (std::size_t item = 0; item < textLengths.size(); ++item) {
        if (position > kLargestPosition) return LayoutOverflow{item, position, false};
        const std::uint64_t length = std::min(textLengths[item], kLongest);
        position += static_cast<std::int64_t>(length) + 1;  // the text and its zero byte
    }
    // The end entry holds where the last item ends: it must be addressable too.
    if (position > kLargestPosition) return LayoutOverflow{textLengths.size(), position, true};
    return std::nullopt;
}

std::string layoutOverflowMessage(const std::string& outputPath, const LayoutOverflow& overflow) {
    return "Cannot write \"" + outputPath + "\": " +
           (overflow.end ? std::string("its items would end")
                         : "item " + std::to_string(overflow.item) + " would start") +
           " at byte " + grouped(overflow.start) + ", beyond byte " + grouped(kLargestPosition) +
           ", the last that a container's signed 32-bit offsets can address; nothing written";
}

}  // namespace zarn
