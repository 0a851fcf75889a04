// The Windows edition's own cases: the share modes as another program meets them, the
// system's reason texts, backslash paths, UTF-8 paths and the version resource.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "Commands.h"
#include "FileVersion.h"
#include "Fixtures.h"
#include "ResError.h"

namespace zarn::test {
namespace {

// UTF-8, the program's paths, to and from std::filesystem's.
std::filesystem::path pathOf(const std::string& utf8) {
    // A char8_t string is read as UTF-8 by the standard; a plain std::string would be read in the
    // library's own narrow encoding, which need not be UTF-8.
    return std::u8string(utf8.begin(), utf8.end());
}
std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return {utf8.begin(), utf8.end()};
}

// "Another program": a handle of our own, opened with the Win32 API directly.
class OtherProgramsHandle {
public:
    // CreateFileW reports a failure through the last error, so error() has a meaning only while
    // opened() is false; after a successful open it may be left over from an earlier call.
    OtherProgramsHandle(const std::string& path, DWORD access, DWORD share)
        : handle_(::CreateFileW(pathOf(path).wstring().c_str(), access, share,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)),
          error_(::GetLastError()) {}
    // Leaving the scope is what lets the file go, so the tests use blocks to decide how long the
    // other program holds it.
    ~OtherProgramsHandle() {
        if (opened()) ::CloseHandle(handle_);
    }
    // A copy would close the same handle a second time.
    OtherProgramsHandle(const OtherProgramsHandle&) = delete;
    OtherProgramsHandle& operator=(const OtherProgramsHandle&) = delete;

    // CreateFileW returns INVALID_HANDLE_VALUE on failure, not null, so a null check would take a
    // failed open for a good one.
    bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }
    DWORD error() const { return error_; }

private:
    // Must stay declared before error_: members are initialised in this order, and GetLastError
    // has to run after CreateFileW.
    HANDLE handle_;
    DWORD error_;
};

// Windows' own text for a sharing violation, and Wine's for the same code: the tests run under
// Wine, the program on Windows.
const char* const kWindowsSharingText =
    "The process cannot access the file because it is being used by another process";
const char* const kWineSharingText = "Sharing violation";

// Turns the outcome of an Open into a text: the ResError's message, or "" when it went through.
// The table and the source stay with the caller, so a test can look at what a failed Open left or
// go on to a Save. Other exceptions pass through and fail the test.
std::string openExpectingError(const std::string& path, const ProgramFolders& folders,
                               ItemTable& table, SourceHandle& source) {
    std::string trace;
    try {
        openContainer(path, folders, table, trace, source);
    } catch (const ResError& error) {
        return error.what();
    }
    return "";
}

TEST(Win32FileSystem, TheReasonTextIsTheSystemsWithoutItsFullStopAndLineEnd) {
    const std::string reason = systemReasonText(ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(reason == kWindowsSharingText || reason == kWineSharingText) << reason;
    for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL}) {
        const std::string text = systemReasonText(static_cast<int>(code));
        ASSERT_FALSE(text.empty()) << code;
        // The last character is looked up in the set of full stop, space, CR and LF; npos means
        // that it is none of them. The check for an empty text comes first because back() needs a
        // character.
        EXPECT_EQ(std::string(". \r\n").find(text.back()), std::string::npos) << text;
    }
    // The fallback prints the code in decimal: 0x20000000 + 0xFFFF = 536870912 + 65535. Windows
    // leaves codes with bit 29 set to applications, so the system has no text of its own here.
    EXPECT_EQ(systemReasonText(0x2000FFFF), "System error 536936447");  // no text for it
}

TEST(Win32FileSystem, TheHeldContainerRefusesASecondWriterAndWelcomesReaders) {
    ProgramFolder program;
    const std::string path = program.put("gametext.res", textContainer({"Hello"}));
    ItemTable table;
    SourceHandle source;
    ASSERT_EQ(openExpectingError(path, program.folders(), table, source), "");

    {
        // This writer shares both reading and writing, so the refusal can only come from the share
        // mode of the handle the Open keeps in source.
        const OtherProgramsHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_FALSE(writer.opened());
        EXPECT_EQ(writer.error(), DWORD{ERROR_SHARING_VIOLATION});
        // Sharing only reads makes this stricter than it looks: it would fail if the held handle
        // had write access, so the Open holds the container for reading alone.
        const OtherProgramsHandle reader(path, GENERIC_READ, FILE_SHARE_READ);
        EXPECT_TRUE(reader.opened()) << reader.error();
    }

    source.reset();  // the Open's handle closed: writers are welcome again
    // The reader above is closed by now; still open, its FILE_SHARE_READ would refuse this writer
    // as well.
    const OtherProgramsHandle laterWriter(path, GENERIC_WRITE, FILE_SHARE_READ);
    EXPECT_TRUE(laterWriter.opened()) << laterWriter.error();
}

TEST(Win32FileSystem, AnExportFileAnotherProgramHoldsGivesTheCreateFailure) {
    ProgramFolder program;
    const std::string exportFile = program.put("dat/0000.txt", "held elsewhere");
    const std::string path = program.put("gametext.res", textContainer({"Hello", "World"}));
    // The handle shares reads only, so creating the export file of the first item, which needs
    // write access, meets a sharing violation.
    const OtherProgramsHandle other(exportFile, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(other.opened());

    ItemTable table;
    SourceHandle source;
    const std::string message = openExpectingError(path, program.folders(), table, source);
    // C:\...\dat\0000.txt: the program's paths have the system's backslashes.
    ASSERT_EQ(exportFile.substr(1, 2), ":\\");
    EXPECT_NE(exportFile.find("\\dat\\0000.txt"), std::string::npos);
    const std::string prefix = "Cannot create file \"" + exportFile + "\". ";
    EXPECT_TRUE(message == prefix + kWindowsSharingText || message == prefix + kWineSharingText)
        << message;
    // The refused create must not have emptied the file. Reading it here works because the other
    // handle shares reads.
    EXPECT_EQ(readFile(exportFile), "held elsewhere");
    // Both rows are already in the table, but neither has received its text.
    EXPECT_EQ(textsOf(table), (std::vector<std::string>{"", ""}));  // ended at row 1
}

TEST(Win32FileSystem, AnOutputAnotherProgramHoldsIsRefusedBeforeAnythingIsWritten) {
    ProgramFolder program;
    const std::string path = program.put("gametext.res", textContainer({"Hello"}));
    const std::string output = program.put("dat/gametext.res", "earlier output");
    ItemTable table;
    SourceHandle source;
    // The Open has to succeed first, since the Save below works from the table and source it
    // fills.
    ASSERT_EQ(openExpectingError(path, program.folders(), table, source), "");
    {
        const OtherProgramsHandle other(output, GENERIC_READ, FILE_SHARE_READ);
        try {
            saveContainer(path, program.folders(), table, source);
            ADD_FAILURE() << "saved over a file another program holds";
        } catch (const ResError& error) {
            // rfind with position 0 matches only at the start, so this checks the prefix and
            // leaves the reason text open.
            EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + output + "\". ", 0),
                      0u)
                << error.what();
        }
        EXPECT_EQ(readFile(output), "earlier output");
    }
    // Once it is let go, the Save replaces it whole.
    EXPECT_EQ(saveContainer(path, program.folders(), table, source), output);
    // The saved file is the container's bytes with one zero byte appended, and nothing of the
    // earlier output remains.
    EXPECT_EQ(readFile(output), textContainer({"Hello"}) + '\0');
}

TEST(Win32FileSystem, PathsAreUtf8AndTheProgramFolderHasBackslashes) {
    ProgramFolder program;
    // A folder name outside every ANSI code page: the program's UTF-8 reaches CreateFileW whole.
    const std::string folder = utf8Of(program.root()) + "\\Übersetzung ж 日本";
    std::filesystem::create_directories(pathOf(folder) / "dat");
    writeFile(pathOf(folder) / "palette.bin", pcxPalette());
    writeFile(pathOf(folder + "\\gametext.res"), textContainer({"ab", "c"}));

    const ProgramFolders folders = ProgramFolders::at(folder);
    // The export folder ends in a backslash, so file names are appended to it directly, as below.
    EXPECT_EQ(folders.exportFolder, folder + "\\dat\\");
    EXPECT_EQ(folders.paletteFile, folder + "\\palette.bin");
    ItemTable table;
    SourceHandle source;
    ASSERT_EQ(openExpectingError(folder + "\\gametext.res", folders, table, source), "");
    // The exported text is followed by a zero byte. The expected string needs its length of 2, or
    // it would end before that byte.
    EXPECT_EQ(readFile(pathOf(folders.exportFolder + "0001.txt")),
              std::string("c\0", 2));
    EXPECT_EQ(saveContainer(folder + "\\gametext.res", folders, table, source),
              folders.exportFolder + "gametext.res");

    // The executable's folder, found with GetModuleFileNameW.
    const std::string running = runningProgramFolder();
    // Stops the test here, because back() on an empty string is undefined.
    ASSERT_FALSE(running.empty());
    EXPECT_EQ(running.back(), '\\');
    EXPECT_TRUE(std::filesystem::exists(pathOf(running + "container_tests.exe")));
}

TEST(Win32FileSystem, EveryExecutableCarriesTheProjectVersion) {
    EXPECT_EQ(runningProgramVersion(), ZARN_PROJECT_VERSION);
    EXPECT_EQ(fileVersionOf(runningProgramFolder() + "container_tests.exe"), ZARN_PROJECT_VERSION);
    ProgramFolder program;
    // A file that merely begins like an executable has no version resource: the answer is an empty
    // string, as for the missing file below, not an exception.
    EXPECT_EQ(fileVersionOf(program.put("plain.exe", "MZ not really")), "");
    EXPECT_EQ(fileVersionOf(program.root().string() + "\\missing.exe"), "");
}

}  // namespace
}  // namespace zarn::test
