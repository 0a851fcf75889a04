#pragma once

#include <QString>

namespace zarn {

// Where the game keeps its containers on Windows; the open dialog starts there when it exists.
inline constexpr char kGameFolder[] = "E:\\Games\\Quellmark\\DAT2\\";

// The folder the open dialog starts in: the game folder where it exists (on Windows as it is,
// elsewhere through Wine's mapping of its drive letter in `winePrefix`/dosdevices), otherwise
// the folder of `lastFileName` when that folder exists, otherwise `homeFolder`.
QString initialOpenFolder(const QString& lastFileName, const QString& homeFolder,
                          const QString& winePrefix);

// $WINEPREFIX, or ~/.wine.
QString defaultWinePrefix();

}  // namespace zarn
