// Writes containers and translation files that restext was not written for, for the test
// that gives the same inputs to the Linux restext and restext.exe: texts of random bytes in
// Western, Cyrillic and Japanese code pages (zero bytes, 0x04, line ends, bytes a page has
// no character for, broken double-byte characters), damaged containers, and PO and CSV files
// as translators' tools write them (CRLF, escapes, fuzzy and obsolete entries, semicolons,
// tabs, byte order marks) and as they should not (unknown items, characters a page lacks).
//
//   restext_equality_inputs FOLDER
//
// The same FOLDER contents on every system: the random numbers are std::mt19937's, which the
// C++ standard fixes, used without the library's distributions, which it does not.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

std::mt19937 random(20261215);

std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); }

void appendI32(std::string& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// A well-formed container: data start 10 + 4N, each item its text and one zero byte, then
// `trailing` bytes after the last item.
std::string containerOf(const std::vector<std::string>& texts, const std::string& trailing = "") {
    const auto count = static_cast<std::int32_t>(texts.size());
    std::string bytes = {'\x07', '\x00'};
    appendI32(bytes, 10 + 4 * count);
    appendI32(bytes, 0);
    std::int32_t end = 0;
    for (const std::string& text : texts) {
        end += static_cast<std::int32_t>(text.size() + 1);
        appendI32(bytes, end);
    }
    for (const std::string& text : texts) bytes += text + '\0';
    return bytes + trailing;
}

// Bytes of one kind of text, some of them those that escaping, quoting and line handling
// must get right.
std::string randomText(const std::string& alphabet, std::uint32_t maxLength) {
    static const std::string kSpecial[] = {"\r\n", "\n", "\r", "\t", "\\", "\"", ",", ";",
                                           std::string(1, '\0'), "\x04", "\x1B[31m", "\x7F",
                                           " ", "#", "msgstr \"", "\\n"};
    std::string text;
    const std::uint32_t length = below(maxLength + 1);
    while (text.size() < length) {
        const std::uint32_t pick = below(20);
        if (pick == 0) {
            text += kSpecial[below(sizeof kSpecial / sizeof kSpecial[0])];
        } else if (pick == 1) {
            text += static_cast<char>(below(256));  // any byte at all
        } else {
            text += alphabet[below(static_cast<std::uint32_t>(alphabet.size()))];
        }
    }
    return text;
}

std::string rangeOf(int first, int last) {
    std::string bytes;
    for (int b = first; b <= last; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// Shift-JIS: two-byte characters (lead 0x81-0x9F or 0xE0-0xFC, then a trail byte), half-width
// katakana, and now and then a lead byte that no valid trail byte follows.
std::string japaneseText(std::uint32_t maxLength) {
    std::string text;
    const std::uint32_t length = below(maxLength + 1);
    while (text.size() < length) {
        switch (below(8)) {
            case 0:
                text += static_cast<char>(0xA1 + below(0xDF - 0xA1 + 1));
                break;
            case 1:
                text += static_cast<char>('a' + below(26));
                break;
            case 2:
                text += below(2) == 0 ? "\x82\xA0" : "\x93\xFA\x96\x7B";  // kana, kanji
                break;
            case 3:
                text += static_cast<char>(0x81 + below(0x1F));  // maybe a broken lead
                text += static_cast<char>(below(0x40));
                break;
            default: {
                const std::uint32_t lead = below(2) == 0 ? 0x81 + below(0x1F) : 0xE0 + below(0x1D);
                std::uint32_t trail = 0x40 + below(0xFC - 0x40 + 1);
                if (trail == 0x7F) trail = 0x80;
                text += static_cast<char>(lead);
                text += static_cast<char>(trail);
            }
        }
    }
    return text;
}

void write(const std::string& folder, const std::string& name, const std::string& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) {
        std::cerr << "restext_equality_inputs: cannot write " << folder << "/" << name << '\n';
        std::exit(1);
    }
}

std::string poString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n\"\n\"";  // gettext's way: one string per line
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

std::string poHeader() {
    return "# A translator's file.\nmsgid \"\"\nmsgstr \"\"\n"
           "\"Project-Id-Version: test\\n\"\n\"Language: xx\\n\"\n"
           "\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
           "\"Content-Transfer-Encoding: 8bit\\n\"\n";
}

// UTF-8 pieces a translator of the page would type.
const std::vector<std::string> kWestern = {"Stra\xC3\x9F" "e", "caf\xC3\xA9", "\xE2\x82\xAC",
                                           "na\xC3\xAFve", "\xC2\xBF", "\xE2\x90\x80",
                                           "Zeile\n", "\t", "\"", "\\", "ok"};
// In a PO file also U+F704, which stands for the byte 0x04 there.
const std::vector<std::string> kWesternPo = [] {
    std::vector<std::string> pieces = kWestern;
    pieces.push_back("\xEF\x9C\x84");
    return pieces;
}();
const std::vector<std::string> kCyrillic = {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
                                            "\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\x81",
                                            "\xE2\x84\x96", " ", "\n", "!"};
const std::vector<std::string> kJapanese = {"\xE6\x97\xA5\xE6\x9C\xAC",
                                            "\xE3\x81\x82\xE3\x81\x84",
                                            "\xE3\x82\xAB\xE3\x83\x8A", "\xEF\xBD\xB1", "\n",
                                            "abc"};

std::string translationOf(const std::vector<std::string>& pieces) {
    std::string text;
    const std::uint32_t count = below(6);
    for (std::uint32_t i = 0; i < count; ++i) {
        text += pieces[below(static_cast<std::uint32_t>(pieces.size()))];
    }
    return text;
}

// A PO file for items 0 to count - 1: most translated, some fuzzy, some empty, an obsolete
// entry; CRLF line ends when asked.
std::string poFileFor(std::size_t count, const std::vector<std::string>& pieces, bool crlf) {
    std::string po = poHeader();
    for (std::size_t i = 0; i < count; ++i) {
        if (below(7) == 0) continue;  // not every item is in the file
        po += "\n#. Item " + std::to_string(i) + "\n";
        if (below(6) == 0) po += "#, fuzzy\n";
        po += "msgctxt \"" + std::to_string(i) + "\"\nmsgid " +
              poString("source " + std::to_string(i)) + "\nmsgstr " +
              poString(below(5) == 0 ? "" : translationOf(pieces)) + "\n";
    }
    po += "\n#~ msgctxt \"0\"\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n";
    if (!crlf) return po;
    std::string withCrlf;
    for (const char c : po) {
        if (c == '\n') withCrlf += '\r';
        withCrlf += c;
    }
    return withCrlf;
}

std::string csvField(const std::string& text, char separator) {
    if (text.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A CSV file as spreadsheets write it: the columns in another order, an extra column, the
// separator of the locale, a byte order mark or not.
std::string csvFileFor(std::size_t count, const std::vector<std::string>& pieces, char separator,
                       bool byteOrderMark, const std::string& lineEnd) {
    std::string csv = byteOrderMark ? "\xEF\xBB\xBF" : "";
    csv += std::string("note") + separator + "translation" + separator + "Index" + lineEnd;
    for (std::size_t i = 0; i < count; ++i) {
        if (below(5) == 0) continue;
        csv += csvField("n" + std::to_string(below(100)), separator) + separator +
               csvField(translationOf(pieces), separator) + separator + std::to_string(i) +
               lineEnd;
    }
    return csv;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: restext_equality_inputs FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::string latin = rangeOf('a', 'z') + rangeOf('A', 'Z') + rangeOf(0xC0, 0xFF) +
                              rangeOf(0x80, 0x9F) + "0123456789 .!?";
    const std::string cyrillic = rangeOf(0xC0, 0xFF) + rangeOf(0x80, 0xBF) + "  .,";

    std::vector<std::string> western;
    for (int i = 0; i < 300; ++i) western.push_back(randomText(latin, i % 50 == 0 ? 3000 : 120));
    std::vector<std::string> russian;
    for (int i = 0; i < 150; ++i) russian.push_back(randomText(cyrillic, 80));
    std::vector<std::string> japanese;
    for (int i = 0; i < 150; ++i) japanese.push_back(japaneseText(80));

    write(folder, "westerntext.res", containerOf(western));
    write(folder, "russiantext.res", containerOf(russian, "after the items"));
    write(folder, "japanesetext.res", containerOf(japanese));
    write(folder, "emptytext.res", containerOf({}));
    // Damaged: an item that runs past the end, a table cut short, a negative size, and a data
    // start that is not the header's length.
    std::string pastEnd = containerOf({"one", "two", "three"});
    write(folder, "pastendtext.res", pastEnd.substr(0, pastEnd.size() - 3));
    write(folder, "cuttext.res", containerOf({"a", "b", "c", "d"}).substr(0, 17));
    std::string negative = containerOf({"first", "second", "third"});
    negative[14] = 2;  // entry 2 below entry 1
    write(folder, "negativetext.res", negative);
    std::string oddStart = containerOf({"x", "yy", "zzz"});
    oddStart[2] = 24;  // the items two bytes further on
    write(folder, "oddstarttext.res", oddStart + "!!");

    write(folder, "western.po", poFileFor(western.size(), kWesternPo, false));
    write(folder, "western-crlf.po", poFileFor(western.size(), kWesternPo, true));
    // For import -t: the translations of the program folder's sample and of westerntext.res.
    write(folder, "gametext.po", poFileFor(15, kWesternPo, false));
    write(folder, "westerntext.csv", csvFileFor(western.size(), kWestern, ',', false, "\n"));
    write(folder, "russian.po", poFileFor(russian.size(), kCyrillic, false));
    write(folder, "japanese.po", poFileFor(japanese.size(), kJapanese, true));
    write(folder, "western.csv", csvFileFor(western.size(), kWestern, ',', true, "\r\n"));
    write(folder, "russian.csv", csvFileFor(russian.size(), kCyrillic, ';', false, "\n"));
    write(folder, "japanese.csv", csvFileFor(japanese.size(), kJapanese, '\t', true, "\r\n"));
    // Refused, every problem named: items the container lacks, an item twice, an index that is
    // no number, characters the page cannot hold.
    write(folder, "refused.po",
          poHeader() + "\nmsgctxt \"5\"\nmsgid \"a\"\nmsgstr \"\xE6\x97\xA5\"\n" +
              "\nmsgctxt \"400\"\nmsgid \"b\"\nmsgstr \"x\"\n" +
              "\nmsgctxt \"five\"\nmsgid \"c\"\nmsgstr \"y\"\n" +
              "\nmsgctxt \"6\"\nmsgid \"d\"\nmsgstr \"\xF0\x9F\x98\x80 and \xD0\x96\"\n" +
              "\nmsgctxt \"5\"\nmsgid \"e\"\nmsgstr \"again\"\n");
    write(folder, "refused.csv",
          "index,translation\r\n7,\"\xE3\x81\x82\"\r\n9999,x\r\n,y\r\n7,z\r\n");
    write(folder, "nocolumns.csv", "id;text\n0;hello\n");
    return 0;
}
