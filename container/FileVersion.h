#pragma once

#include <string>

namespace zarn {

// Windows only: the file version in the version resource of the executable or DLL at `path`
// (UTF-8), as "1.0.0.0" (FILEVERSION's four numbers), read with GetFileVersionInfoSizeA,
// GetFileVersionInfoA and VerQueryValueA; empty when the file has no version resource or
// cannot be read. The A functions take the path in the system's ANSI code page, so a path
// that the page cannot hold is read through its short name where the volume has one.
std::string fileVersionOf(const std::string& path);

// The file version of the running executable ("" when it has none).
std::string runningProgramVersion();

}  // namespace zarn
