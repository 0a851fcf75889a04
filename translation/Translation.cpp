#include "Translation.h"

#include <algorithm>
#include <cctype>

#include "FileSystem.h"
#include "ResError.h"
#include "Utf.h"

namespace zarn {

bool translationFormatOf(const std::string& path, TranslationFormat& format) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "po") {
        format = TranslationFormat::Po;
    } else if (extension == "pot") {
        format = TranslationFormat::Pot;
    } else if (extension == "csv") {
        format = TranslationFormat::Csv;
    } else {
        return false;
    }
    return true;
}

std::string utf8Of(std::u16string_view text) {
    std::u16string repaired;
    std::size_t bad = 0;
    for (;;) {
        if (auto utf8 = utf::utf16ToUtf8(text, &bad)) return std::move(*utf8);
        if (repaired.empty()) repaired = text;
        repaired[bad] = u'\uFFFD';
        text = repaired;
    }
}

std::string readWholeFile(const std::string& path) {
    // Through the file layer, so that every system names the file and gives its own reason.
    try {
        const auto file = systemFileSystem().openRead(path);
        std::string content;
        // Room for the whole file up front: grown by doubling, the string could take twice
        // its size.
        const std::int64_t size = file->size();
        if (size > 0) content.reserve(static_cast<std::size_t>(size));
        char buffer[65536];
        while (const std::size_t count = file->readAt(
                   static_cast<std::int64_t>(content.size()), buffer, sizeof buffer)) {
            content.append(buffer, count);
        }
        return content;
    } catch (const ResError& error) {
        throw TranslationError(error.what());
    }
}

}  // namespace zarn
