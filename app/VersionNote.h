#pragma once

#include <QString>

namespace zarn {

// The program's version travels inside its own executable as an ELF package-metadata note
// (section ".note.package", owner "FDO", type 0xcafe1a7e, a JSON payload with a "version"
// field), written there by the build from the project version.

inline constexpr quint32 kPackageNoteType = 0xcafe1a7eu;

// The "version" of the package note in the ELF file at `path`; "" when the file cannot be read,
// is no ELF file, has no such note or the note holds no version.
QString packageVersionOf(const QString& path);

}  // namespace zarn
