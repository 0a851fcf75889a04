#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace zarn {

// Copies of texts, one after another in large blocks: a million kept texts cost a few blocks
// rather than a million small strings, and forgetting them all costs a few frees. A text kept
// stays where it is until clear(), so its view stays valid.
class TextArena {
public:
    std::string_view keep(std::string_view text) {
        if (text.empty()) return {kEmpty, 0};  // a view of no text, yet not a null one
        if (m_blocks.empty() || m_capacity - m_used < text.size()) {
            m_capacity = std::max(kBlockSize, text.size());
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(m_capacity));
            m_used = 0;
        }
        char* at = m_blocks.back().get() + m_used;
        std::copy(text.begin(), text.end(), at);
        m_used += text.size();
        return {at, text.size()};
    }

    void clear() {
        m_blocks.clear();
        m_capacity = 0;
        m_used = 0;
    }

private:
    static constexpr std::size_t kBlockSize = std::size_t{1} << 20;
    static constexpr const char* kEmpty = "";
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_capacity = 0;  // of the last block
    std::size_t m_used = 0;      // of it
};

}  // namespace zarn
