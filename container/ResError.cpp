#include "ResError.h"

#include <cstring>

namespace zarn {

namespace {

// The system's text for an error, without the trailing full stops and blanks some systems add.
std::string reasonText(int errnoValue) {
    std::string reason = std::strerror(errnoValue);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    return reason;
}

}  // namespace

ResError cannotOpenFile(const std::string& path, int errnoValue) {
    return ResError("Cannot open file \"" + path + "\". " + reasonText(errnoValue));
}

ResError cannotCreateFile(const std::string& path, int errnoValue) {
    return ResError("Cannot create file \"" + path + "\". " + reasonText(errnoValue));
}

ResError sourceChanged(const std::string& path) {
    return ResError("File \"" + path +
                    "\" has changed since it was opened: its header or offset table is not the "
                    "one listed. Open it again before saving");
}

}  // namespace zarn
