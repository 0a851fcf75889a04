// The PO reading (readPo over parsePo) on arbitrary bytes, and the PO writer's texts and
// translations read back. readPo takes a file name, so each input goes through a scratch file.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "FuzzChecks.h"
#include "PoFile.h"

namespace {

using namespace zarn;

const std::string& scratchFile() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr ? folder : "/tmp") + "/fuzz_po_read." +
               std::to_string(::getpid()) + ".po";
    }();
    return path;
}

std::vector<TranslationEntry> readPoText(const std::string& text) {
    std::ofstream(scratchFile(), std::ios::binary | std::ios::trunc) << text;
    return readPo(scratchFile());
}

void readAnything(const std::string& text) {
    try {
        const std::vector<TranslationEntry> entries = readPoText(text);
        for (const TranslationEntry& entry : entries) FUZZ_CHECK(entry.line > 0);
    } catch (const TranslationError& error) {
        FUZZ_CHECK(!std::string_view(error.what()).empty());
    }
}

// What a translator who copies every source text into its msgstr hands back: each msgid
// keyword (with its continuation lines) repeated as msgstr.
std::string translatedAsSource(const std::string& po) {
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t msgid = po.find("\nmsgid ", at);
        if (msgid == std::string::npos) break;
        const std::size_t msgstr = po.find("\nmsgstr \"\"\n", msgid);
        out.append(po, at, msgstr - at);
        out += "\nmsgstr" + po.substr(msgid + 6, msgstr - msgid - 6) + "\n";
        at = msgstr + 11;
    }
    out.append(po, at, std::string::npos);
    return out;
}

void writeAndReadBack(FuzzedDataProvider& data) {
    static const CodePage pages[] = {*CodePage::byName("windows-1252"),
                                     *CodePage::byName("windows-1251"),
                                     *CodePage::byName("windows-932")};
    const CodePage& page = pages[data.ConsumeIntegralInRange<std::size_t>(0, 2)];
    std::vector<SourceEntry> entries;
    std::vector<std::u16string> translations;
    while (data.remaining_bytes() > 0 && entries.size() < 32) {
        SourceEntry entry;
        entry.index = static_cast<std::int32_t>(entries.size());
        entry.text = page.decode(data.ConsumeRandomLengthString(2048));
        translations.push_back(page.decode(data.ConsumeRandomLengthString(512)));
        entries.push_back(std::move(entry));
    }
    PoHeader header;
    header.containerName = "gametext.res";
    header.codePage = page.name();
    header.creationDate = "2026-12-15 10:00+0000";
    const std::string po = writePo(entries, header);
    // The header's msgid "" is not a source text: only the entries' msgids are copied.
    const std::size_t firstEntry = po.find("\n\n");
    const std::string translated =
        firstEntry == std::string::npos
            ? po
            : po.substr(0, firstEntry) + translatedAsSource(po.substr(firstEntry));
    const std::vector<TranslationEntry> read = readPoText(translated);
    FUZZ_CHECK(read.size() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        FUZZ_CHECK(read[i].key == std::to_string(entries[i].index));
        FUZZ_CHECK(!read[i].fuzzy);
        // U+0004 comes back as its stand-in, which import turns back into the byte.
        std::u16string expected = entries[i].text;
        std::replace(expected.begin(), expected.end(), kPoReservedChar, kPoReservedCharStandIn);
        FUZZ_CHECK(read[i].translation == expected);
    }

    // The writer's own msgstr, as the window writes the translations made so far, and the code
    // page in the header.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].translation = translations[i];
    std::string codePage;
    std::ofstream(scratchFile(), std::ios::binary | std::ios::trunc) << writePo(entries, header);
    const std::vector<TranslationEntry> withTranslations = readPo(scratchFile(), &codePage);
    FUZZ_CHECK(codePage == page.name());
    FUZZ_CHECK(withTranslations.size() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::u16string expected = translations[i];
        std::replace(expected.begin(), expected.end(), kPoReservedChar, kPoReservedCharStandIn);
        FUZZ_CHECK(withTranslations[i].translation == expected);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::cerr.rdbuf(nullptr);  // the reader's warnings about odd headers, millions of them
    std::atexit([] { ::unlink(scratchFile().c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readAnything(std::string(reinterpret_cast<const char*>(data), size));
    FuzzedDataProvider provider(data, size);
    writeAndReadBack(provider);
    return 0;
}
