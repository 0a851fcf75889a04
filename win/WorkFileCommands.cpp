/*
 * Asks for a path, then moves translation texts between the window's edit session and a PO or CSV
 * file. loadTranslation and writeTranslation only get the path from askPath and pass it on to
 * loadTranslationFrom and writeTranslationTo, which do the work and report success or failure in a
 * message box. Both directions share lastFile_, which changes only after a load or write went
 * through and is the first suggestion of the next dialog. The session pointer must be set before
 * either command runs, while a null source or an empty containerPath is allowed.
 */
#include "WorkFileCommands.h"

#include <commdlg.h>

#include <cstdlib>
#include <vector>

#include "Messages.h"
#include "Translation.h"
#include "Win32Text.h"
#include "WorkFile.h"

namespace zarn::win {

namespace {

// Each a label and a pattern, the list ending in an empty pair.
constexpr wchar_t kLoadFilters[] =
    L"Translation files (*.po;*.pot;*.csv)\0*.po;*.pot;*.csv\0"
    L"All files (*.*)\0*.*\0";
constexpr wchar_t kWriteFilters[] =
    L"PO files (*.po)\0*.po\0"
    L"CSV files (*.csv)\0*.csv\0";

// The file name's folder, with its separator; empty when it has none.
std::wstring folderOf(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// Relies on folderOf keeping the separator, so that the rest starts right behind it; a path
// without a folder comes back whole.
std::wstring fileNameOf(const std::wstring& path) { return path.substr(folderOf(path).size()); }

// The local time as a PO header gives it: "2026-01-31 18:05+0100".
std::string creationDate() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    TIME_ZONE_INFORMATION zone{};
    LONG bias = 0;  // minutes west of UTC
    switch (::GetTimeZoneInformation(&zone)) {
        case TIME_ZONE_ID_DAYLIGHT:
            bias = zone.Bias + zone.DaylightBias;
            break;
        case TIME_ZONE_ID_STANDARD:
            bias = zone.Bias + zone.StandardBias;
            break;
        case TIME_ZONE_ID_UNKNOWN:
            bias = zone.Bias;
            break;
        default:
            break;
    }
    // Windows counts the minutes west of UTC and the header those east of it, so the sign flips. A
    // Bias of -60 with a DaylightBias of -60 gives 120 and "+0200"; a bias of 210 gives "-0330",
    // where labs keeps a second minus sign out of the digits.
    const LONG offset = -bias;
    char text[32] = {};
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u%c%02ld%02ld", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, offset < 0 ? '-' : '+', std::labs(offset) / 60,
                  std::labs(offset) % 60);
    return text;
}

}  // namespace

std::wstring WorkFileCommands::askPath(bool forWriting) {
    // The work file of the last time, else one named after the container, beside it.
    std::wstring offered = lastFile_;
    if (offered.empty() && window_.containerPath) {
        const std::wstring container = window_.containerPath();
        if (!container.empty()) {
            std::wstring name = fileNameOf(container);
            const std::size_t dot = name.find_last_of(L'.');
            // A dot in first place belongs to the name: "app.exe" is offered as "app.po", but
            // ".res" as ".res.po".
            if (dot != std::wstring::npos && dot > 0) name.resize(dot);
            offered = folderOf(container) + name + L".po";
        }
    }
    // Kept in a variable because the dialog structure holds only a pointer to its characters,
    // which must last until the dialog closes.
    const std::wstring folder = folderOf(offered);
    // Room for any path the system takes.
    std::vector<wchar_t> name(32768, L'\0');
    // Loading starts with an empty name and takes only the folder from the suggestion. The last
    // element stays zero, so even a name that fills the buffer is terminated.
    if (forWriting) fileNameOf(offered).copy(name.data(), name.size() - 1);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_.owner;
    dialog.lpstrFilter = forWriting ? kWriteFilters : kLoadFilters;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name.data();
    dialog.nMaxFile = static_cast<DWORD>(name.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = forWriting ? kWriteTitle : kLoadTitle;
    // The extension of the chosen filter when the name has none.
    dialog.lpstrDefExt = L"po";
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR |
                   (forWriting ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    const BOOL confirmed = forWriting ? ::GetSaveFileNameW(&dialog) : ::GetOpenFileNameW(&dialog);
    // A cancelled dialog and a failed one both give FALSE; the callers take an empty path as
    // nothing to do.
    if (!confirmed || name[0] == L'\0') return {};
    return name.data();
}

void WorkFileCommands::loadTranslation() {
    const std::wstring path = askPath(false);
    if (!path.empty()) loadTranslationFrom(path);
}

void WorkFileCommands::writeTranslation() {
    const std::wstring path = askPath(true);
    if (!path.empty()) writeTranslationTo(path);
}

void WorkFileCommands::loadTranslationFrom(const std::wstring& path) {
    try {
        EditSession& session = *window_.session;
        LoadedWorkFile loaded = readWorkFile(
            toUtf8(path), static_cast<std::size_t>(session.rowCount()), session.codePage());
        // Only once every entry was taken: a refused file changes nothing.
        if (loaded.codePage.name() != session.codePage().name())
            window_.chooseCodePage(loaded.codePage.name());
        // Counted before the next line moves the texts into the session.
        const std::size_t translated = loaded.texts.size();
        const std::size_t changed = session.loadTranslation(std::move(loaded.texts)).size();
        window_.textsChanged();
        lastFile_ = path;
        showNotice(window_.owner,
                   toUtf16(workFileLoadedMessage(toUtf8(path), changed, translated)));
    } catch (const TranslationError& refused) {
        showError(window_.owner, toUtf16(refusedLoadMessage(refused)));
    } catch (...) {
        showCurrentException(window_.owner);
    }
}

void WorkFileCommands::writeTranslationTo(const std::wstring& path) {
    try {
        TranslationFormat format{};
        // The format is compared only once the path was recognised. A template is refused here,
        // although the load dialog lists *.pot.
        if (!translationFormatOf(toUtf8(path), format) || format == TranslationFormat::Pot) {
            showError(window_.owner, toUtf16(notAWorkFileMessage(toUtf8(path))));
            return;
        }
        const std::wstring container = window_.containerPath ? window_.containerPath() : L"";
        // Written beside and moved over the old one: a failed write keeps the last work file.
        const InputFile* held = window_.source ? window_.source->get() : nullptr;
        auto output = systemFileSystem().createReplacing(toUtf8(path), held);
        writeWorkFile(
            *window_.session, format, toUtf8(fileNameOf(container)), creationDate(),
            [&output](std::string_view part) { output->write(part.data(), part.size()); });
        // Reached only when all parts were written: an exception on the way skips it and leaves
        // lastFile_ as it was.
        output->commit();
        lastFile_ = path;
        showNotice(window_.owner, toUtf16(workFileWrittenMessage(toUtf8(path))));
    } catch (...) {
        showCurrentException(window_.owner);
    }
}

}  // namespace zarn::win
