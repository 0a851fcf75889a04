/*
 * Tells a translation file's format from the extension of its name, without opening it, and
 * separately loads a file whole as raw bytes, turning a failure to open or read it into a
 * TranslationError.
 */
#include "Translation.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zarn {

bool translationFormatOf(const std::string& path, TranslationFormat& format) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "v1.po/menu" has no extension and is
    // refused, while "v1/menu.PO" gives "po" once lowered. On false, format is left as it was.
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

std::string readWholeFile(const std::string& path) {
    // Takes the reason from errno, so it must be called before another library call can change it.
    auto failure = [&path] {
        std::string reason = std::strerror(errno);
        while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) {
            reason.pop_back();
        }
        return TranslationError("Cannot open file \"" + path + "\". " + reason);
    };
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                            &std::fclose);
    if (!file) throw failure();
    std::string content;
    // Room for the whole file up front: grown by doubling, the string could take twice its size.
    struct stat info {};
    // The size is just a hint for the reservation; the loop below reads to the end whatever it
    // says.
    if (::fstat(::fileno(file.get()), &info) == 0 && info.st_size > 0) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get())) {
        content.append(buffer, count);
    }
    // fread returns 0 both at the end and on an error; this tells them apart, so that a partly
    // read file is not returned as whole.
    if (std::ferror(file.get())) throw failure();
    return content;
}

}  // namespace zarn
