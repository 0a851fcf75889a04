#include "PoReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "ResError.h"

namespace zarn {

namespace {

// How the characters of the file are checked. Like gettext, the reader knows the file's
// encoding only once it has read the header entry; until then every byte is a character of
// its own and nothing is checked.
enum class CharCheck { None, Utf8, Ascii };

// What the bytes at a position hold as UTF-8.
struct Utf8Char {
    std::size_t length = 1;  // of the character, or of what is taken as one
    const char* problem = nullptr;
    bool valid = false;
};

Utf8Char utf8CharAt(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {1, nullptr, true};
    std::size_t length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondMin = 0xA0;  // shorter forms are overlong
        if (lead == 0xED) secondMax = 0x9F;  // U+D800 to U+DFFF are surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondMin = 0x90;
        if (lead == 0xF4) secondMax = 0x8F;  // beyond U+10FFFF
    } else {
        return {1, "invalid multibyte sequence", false};
    }
    // An incomplete character is taken whole, as far as it goes, with one complaint.
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size()) {
            return {i, "incomplete multibyte sequence at end of file", false};
        }
        const auto c = static_cast<unsigned char>(text[pos + i]);
        if (c == '\n') return {i, "incomplete multibyte sequence at end of line", false};
        const unsigned char min = i == 1 ? secondMin : 0x80;
        const unsigned char max = i == 1 ? secondMax : 0xBF;
        if (c < min || c > max) return {1, "invalid multibyte sequence", false};
    }
    return {length, nullptr, true};
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char c = utf8CharAt(text, pos);
        if (!c.valid) return false;
        pos += c.length;
    }
    return true;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

bool isNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
unsigned hexValue(char c) {
    if (isDigit(c)) return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return static_cast<unsigned>(c - 'A' + 10);
}

enum class Tok {
    End,
    Comment,
    Domain,
    Junk,
    PrevMsgctxt,
    PrevMsgid,
    PrevMsgidPlural,
    PrevString,
    Msgctxt,
    Msgid,
    MsgidPlural,
    Msgstr,
    Name,
    LeftBracket,
    RightBracket,
    Number,
    String,
};

struct Token {
    Tok kind = Tok::End;
    std::string text;          // of a comment or a name
    std::string_view string;  // of a string, up to a zero byte in it
    long number = 0;
    long line = 0;
    bool obsolete = false;  // after "#~" on its line
    bool zeroByte = false;  // a string that held a zero byte, cut there
    // A string that holds bytes of 0x80 and above that the reader did not check as characters
    // (read before the header named the charset, or written as escapes).
    bool unchecked = false;
};

// A string of an entry, its quoted parts joined.
struct Strings {
    std::string_view text;
    long zeroByteLine = 0;   // of the first part that held a zero byte
    bool unchecked = false;  // a part of it is
};

// One character of the file: a byte, or the bytes of a multibyte character once the header
// named the charset. length 0 is the end of the text.
struct Char {
    std::size_t begin = 0;
    std::size_t length = 0;
};

// The line of each key kept: the keys in order of arrival, found through one flat table of
// their numbers probed in order. A million entries cost two arrays rather than a million hash
// nodes.
class FirstLines {
public:
    explicit FirstLines(std::size_t expected) {
        m_keys.reserve(expected);
        std::size_t capacity = 64;
        while (capacity < expected + expected / 2) capacity *= 2;
        m_slots.assign(capacity, kFree);
    }

    // The line kept for key, or 0 when it has none yet.
    long find(std::string_view key) const {
        for (std::size_t at = slotOf(key);; at = (at + 1) & (m_slots.size() - 1)) {
            if (m_slots[at] == kFree) return 0;
            const Kept& kept = m_keys[m_slots[at]];
            if (kept.key == key) return kept.line;
        }
    }

    // Keeps line (from 1) for a key that has none; key must stay where it is.
    void add(std::string_view key, long line) {
        if ((m_keys.size() + 1) * 4 > m_slots.size() * 3) grow();
        m_keys.push_back({key, line});
        place(m_keys.size() - 1);
    }

private:
    struct Kept {
        std::string_view key;
        long line = 0;
    };
    static constexpr std::size_t kFree = SIZE_MAX;

    std::size_t slotOf(std::string_view key) const {
        return std::hash<std::string_view>{}(key) & (m_slots.size() - 1);
    }

    void place(std::size_t number) {
        std::size_t at = slotOf(m_keys[number].key);
        while (m_slots[at] != kFree) at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = number;
    }

    void grow() {
        m_slots.assign(m_slots.size() * 2, kFree);
        for (std::size_t number = 0; number < m_keys.size(); ++number) place(number);
    }

    std::vector<Kept> m_keys;
    std::vector<std::size_t> m_slots;  // numbers into m_keys, or kFree
};

// The line of each entry whose msgctxt is a number as restext writes an item's index (digits,
// no leading zero), by that number, with a view of its msgid: such keys are neither put
// together nor hashed nor kept. A number beyond a share of the file's size (a million entries
// as restext writes them fit many times over), or a second msgid for a number, is left to
// FirstLines.
class FirstLinesByNumber {
public:
    struct Kept {
        std::string_view id;
        long line = 0;  // 0: no entry yet
    };

    explicit FirstLinesByNumber(std::size_t limit) : m_limit(limit) {}

    // Where the entry of this msgctxt is kept, or null when it is not a number kept here.
    Kept* find(std::string_view context) {
        if (context.empty() || context.size() > 9 || (context[0] == '0' && context.size() > 1))
            return nullptr;
        std::size_t number = 0;
        for (const char c : context) {
            if (!isDigit(c)) return nullptr;
            number = number * 10 + static_cast<std::size_t>(c - '0');
        }
        if (number >= m_limit) return nullptr;
        if (number >= m_kept.size())
            m_kept.resize(std::min(m_limit, std::max(number + 1, m_kept.size() * 2)));
        return &m_kept[number];
    }

private:
    std::size_t m_limit;
    std::vector<Kept> m_kept;
};

class PoParser {
public:
    PoParser(std::string_view text, const std::string& name, PoFileContent& out,
             const std::function<void(PoEntry&)>* onEntry)
        : text_(text),
          name_(name),
          out_(out),
          onEntry_(onEntry),
          firstLines_(text.size() / 128),
          firstLinesByNumber_(std::max<std::size_t>(text.size() / 64, 4096)) {
        // Room for the entries of a file like the ones restext writes (about 140 bytes an
        // entry): a million entries are not moved again and again as the list grows, and a file
        // of other entries costs no more than a share of its own size.
        const std::size_t expected = text.size() / 128;
        if (onEntry_ == nullptr) out_.entries.reserve(expected);
    }

    void parseFile() {
        while (true) {
            switch (peek().kind) {
                case Tok::End:
                    return;
                case Tok::Comment:
                    takeComment(take());
                    break;
                case Tok::Domain: {
                    const Token domain = take();
                    if (peek().kind != Tok::String) return syntaxError();
                    domainDirective(domain, take());
                    break;
                }
                case Tok::Msgctxt:
                case Tok::Msgid:
                case Tok::PrevMsgctxt:
                case Tok::PrevMsgid:
                    if (!parseEntry()) return;
                    break;
                default:
                    return syntaxError();
            }
        }
    }

private:
    // --- characters ---

    bool is(const Char& c, char ascii) const { return c.length == 1 && text_[c.begin] == ascii; }
    char asciiOf(const Char& c) const { return c.length == 1 ? text_[c.begin] : '\x80'; }

    Char readChar() {
        // Once gettext's reader has seen the end, it returns nothing else: a backslash put back
        // after looking past it for a line break is gone.
        if (endSeen_) return {pos_, 0};
        if (!pushedBack_.empty()) {
            const Char c = pushedBack_.back();
            pushedBack_.pop_back();
            return c;
        }
        if (pos_ >= text_.size()) {
            endSeen_ = true;
            return {pos_, 0};
        }
        const auto byte = static_cast<unsigned char>(text_[pos_]);
        std::size_t length = 1;
        if (byte >= 0x80 && check_ != CharCheck::None) {
            const Utf8Char c = check_ == CharCheck::Utf8
                                   ? utf8CharAt(text_, pos_)
                                   : Utf8Char{1, "invalid multibyte sequence", false};
            length = c.length;
            if (!c.valid && reportBadChars_) error(line_, c.problem);
        }
        const Char c{pos_, length};
        pos_ += length;
        return c;
    }

    // Appends the bytes from here up to the next quote, backslash or line break as get() would
    // give them, all at once: within such a run no line is counted, nothing is put back and no
    // character starts that needs a complaint. A byte that could (one of a character that is
    // not valid in the file's charset) ends the run, and get() takes it from there. In a
    // comment characters are not checked, and only a line break or a backslash ends the run.
    std::string_view takePlainRun(bool inComment) {
        if (!pushedBack_.empty() || endSeen_) return {};
        const std::size_t start = pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n' || c == '\\' || (!inComment && c == '"')) break;
            if (static_cast<unsigned char>(c) < 0x80 || inComment) {
                ++pos_;
                continue;
            }
            if (check_ == CharCheck::None) {
                uncheckedBytes_ = true;
                ++pos_;
                continue;
            }
            if (check_ != CharCheck::Utf8) break;
            const Utf8Char utf8 = utf8CharAt(text_, pos_);
            if (!utf8.valid) break;
            pos_ += utf8.length;
        }
        return text_.substr(start, pos_ - start);
    }

    // The next character, with backslash-newline pairs skipped and lines counted.
    Char get() {
        while (true) {
            const Char c = readChar();
            if (c.length == 0) return c;
            if (is(c, '\n')) {
                ++line_;
                return c;
            }
            if (!is(c, '\\')) return c;
            const Char next = readChar();
            if (next.length == 0) return c;
            if (!is(next, '\n')) {
                pushedBack_.push_back(next);
                return c;
            }
            ++line_;
        }
    }

    void unget(const Char& c) {
        if (c.length == 0) return;
        if (is(c, '\n')) --line_;
        pushedBack_.push_back(c);
    }

    // --- tokens ---

    Token token(Tok kind) const {
        Token t;
        t.kind = kind;
        t.line = line_;
        t.obsolete = obsolete_;
        return t;
    }

    Token lex() {
        while (true) {
            Char c = get();
            if (c.length == 0) return token(Tok::End);
            if (c.length != 1) return token(Tok::Junk);
            const char ascii = text_[c.begin];
            switch (ascii) {
                case '\n':
                    obsolete_ = false;
                    previous_ = false;
                    continue;
                case ' ':
                case '\t':
                case '\r':
                case '\f':
                case '\v':
                    continue;
                case '#': {
                    c = get();
                    if (is(c, '~')) {
                        // An obsolete entry: the rest of the line is read as entry lines are.
                        obsolete_ = true;
                        c = get();
                        if (is(c, '|')) {
                            previous_ = true;
                        } else {
                            unget(c);
                        }
                        continue;
                    }
                    if (is(c, '|')) {
                        previous_ = true;  // the previous msgid of a fuzzy entry
                        continue;
                    }
                    // A comment runs to the end of the line; its characters are not checked.
                    // Only flags lines ("#," and "#!") are kept: no other comment says anything
                    // to the reader.
                    reportBadChars_ = false;
                    Token comment = token(Tok::Comment);
                    const bool flags = is(c, ',') || is(c, '!');
                    while (c.length != 0 && !is(c, '\n')) {
                        if (flags) comment.text.append(text_.substr(c.begin, c.length));
                        const std::string_view run = takePlainRun(true);
                        if (flags) comment.text.append(run);
                        c = get();
                    }
                    obsolete_ = false;
                    reportBadChars_ = true;
                    return comment;
                }
                case '"':
                    return lexString();
                case '[':
                    return token(Tok::LeftBracket);
                case ']':
                    return token(Tok::RightBracket);
                default:
                    if (isNameStart(ascii)) return lexName(ascii);
                    if (isDigit(ascii)) return lexNumber(ascii);
                    return token(Tok::Junk);
            }
        }
    }

    Token lexString() {
        uncheckedBytes_ = false;
        // Most strings lie on one line without an escape: they are a view of the text.
        const bool plain = pushedBack_.empty() && !endSeen_;
        std::string_view bytes = takePlainRun(false);
        if (plain && pos_ < text_.size() && text_[pos_] == '"') {
            ++pos_;
        } else {
            bytes = out_.pieced.keep(pieceString(bytes));
        }
        Token t = token(previous_ ? Tok::PrevString : Tok::String);
        t.unchecked = uncheckedBytes_;
        // gettext hands each string on as C text: it ends at a zero byte.
        const std::size_t zero = bytes.find('\0');
        t.zeroByte = zero != std::string_view::npos;
        if (t.zeroByte) bytes = bytes.substr(0, zero);
        // U+0004 separates msgctxt from msgid in compiled catalogs.
        if (bytes.find('\x04') != std::string_view::npos) {
            error(line_, "context separator <EOT> within string");
        }
        t.string = bytes;
        return t;
    }

    // The rest of a string that is not a plain run, character by character, after the part
    // already taken.
    const std::string& pieceString(std::string_view taken) {
        std::string& bytes = piecing_;
        bytes.assign(taken);
        while (true) {
            bytes.append(takePlainRun(false));
            const Char c = get();
            if (c.length == 0) {
                error(line_, "end-of-file within string");
                break;
            }
            if (is(c, '\n')) {
                error(line_, "end-of-line within string");
                break;
            }
            if (is(c, '"')) break;
            if (is(c, '\\')) {
                const char escaped = escapedChar();
                if (static_cast<unsigned char>(escaped) >= 0x80) uncheckedBytes_ = true;
                bytes += escaped;
                continue;
            }
            if (static_cast<unsigned char>(text_[c.begin]) >= 0x80 && check_ == CharCheck::None) {
                uncheckedBytes_ = true;
            }
            bytes.append(text_.substr(c.begin, c.length));
        }
        return bytes;
    }

    // After a backslash in a string: C's escapes, octal of up to three digits and hexadecimal
    // of any length, both taken modulo 256.
    char escapedChar() {
        Char c = get();
        switch (asciiOf(c)) {
            case 'n':
                return '\n';
            case 't':
                return '\t';
            case 'b':
                return '\b';
            case 'r':
                return '\r';
            case 'f':
                return '\f';
            case 'v':
                return '\v';
            case 'a':
                return '\a';
            case '\\':
            case '"':
                return text_[c.begin];
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7': {
                unsigned value = 0;
                for (int digits = 1;; ++digits) {
                    value = value * 8 + static_cast<unsigned>(text_[c.begin] - '0');
                    if (digits == 3) break;
                    c = get();
                    if (!isOctalDigit(asciiOf(c))) {
                        unget(c);
                        break;
                    }
                }
                return static_cast<char>(value & 0xFF);
            }
            case 'x':
                c = get();
                if (isHexDigit(asciiOf(c))) {
                    unsigned value = 0;
                    while (true) {
                        value = (value * 16 + hexValue(text_[c.begin])) & 0xFF;
                        c = get();
                        if (!isHexDigit(asciiOf(c))) {
                            unget(c);
                            break;
                        }
                    }
                    return static_cast<char>(value);
                }
                break;
            default:
                break;
        }
        unget(c);
        error(line_, "invalid control sequence");
        return ' ';
    }

    Token lexName(char first) {
        std::string name(1, first);
        Char c = get();
        while (isNameStart(asciiOf(c)) || isDigit(asciiOf(c))) {
            name += text_[c.begin];
            c = get();
        }
        unget(c);
        Token t = token(Tok::Name);
        if (!previous_) {
            if (name == "domain") t.kind = Tok::Domain;
            if (name == "msgid") t.kind = Tok::Msgid;
            if (name == "msgid_plural") t.kind = Tok::MsgidPlural;
            if (name == "msgstr") t.kind = Tok::Msgstr;
            if (name == "msgctxt") t.kind = Tok::Msgctxt;
        } else {
            // On a "#|" line the keywords name the previous strings.
            if (name == "msgid") t.kind = Tok::PrevMsgid;
            if (name == "msgid_plural") t.kind = Tok::PrevMsgidPlural;
            if (name == "msgctxt") t.kind = Tok::PrevMsgctxt;
        }
        if (t.kind == Tok::Name) error(line_, "keyword \"" + name + "\" unknown");
        t.text = std::move(name);
        return t;
    }

    Token lexNumber(char first) {
        long value = first - '0';
        Char c = get();
        while (isDigit(asciiOf(c))) {
            const long digit = text_[c.begin] - '0';
            value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
            c = get();
        }
        unget(c);
        Token t = token(Tok::Number);
        t.number = value;
        return t;
    }

    const Token& peek() {
        if (!haveLookahead_) {
            lookahead_ = lex();
            haveLookahead_ = true;
        }
        return lookahead_;
    }

    Token take() {
        peek();
        haveLookahead_ = false;
        return std::move(lookahead_);
    }

    // --- entries ---

    void takeComment(const Token& comment) {
        // Flags ("#," or "#!") are words between blanks and commas; the text ends at a zero byte.
        const std::string_view text(comment.text.c_str());
        if (text.empty() || (text[0] != ',' && text[0] != '!')) return;
        // gettext takes the fuzzy mark from the last flags line before an entry alone: a later
        // flags line without "fuzzy" ("#, c-format", even an empty "#,") unmarks the entry.
        fuzzy_ = false;
        constexpr std::string_view separators = "\n \t\r\f\v,";
        std::size_t at = 1;
        while (at < text.size()) {
            const std::size_t start = text.find_first_not_of(separators, at);
            if (start == std::string_view::npos) break;
            std::size_t end = text.find_first_of(separators, start);
            if (end == std::string_view::npos) end = text.size();
            if (text.substr(start, end - start) == "fuzzy") fuzzy_ = true;
            at = end;
        }
    }

    void domainDirective(const Token& keyword, const Token& domain) {
        domain_ = domain.string;
        problem(keyword.line,
                "domain \"" + domain_ +
                    "\": the entries after a domain directive belong to another catalog, "
                    "which restext does not read; remove the directive",
                true);
    }

    // One or more quoted strings of one kind, joined.
    bool strings(Tok kind, Strings& out) {
        if (peek().kind != kind) {
            syntaxError();
            return false;
        }
        bool joining = false;  // parts with text, joined in joining_
        while (peek().kind == kind) {
            const Token part = take();
            noteObsolete(part);
            if (part.zeroByte && out.zeroByteLine == 0) out.zeroByteLine = part.line;
            out.unchecked = out.unchecked || part.unchecked;
            if (part.string.empty()) continue;
            if (out.text.empty()) {
                out.text = part.string;
                continue;
            }
            if (!joining) joining_.assign(out.text);
            joining = true;
            joining_.append(part.string);
        }
        if (joining) out.text = out_.pieced.keep(joining_);
        return true;
    }

    // Every line of an entry is obsolete ("#~") or none is.
    void noteObsolete(const Token& t) {
        if (t.obsolete != entryObsolete_ && !inconsistentReported_) {
            error(t.line, "inconsistent use of #~");
            inconsistentReported_ = true;
        }
    }

    // False after a syntax error, which ends the reading.
    bool parseEntry() {
        entryObsolete_ = peek().obsolete;
        inconsistentReported_ = false;
        const bool hasPrevious = peek().kind == Tok::PrevMsgctxt || peek().kind == Tok::PrevMsgid;
        if (hasPrevious) {
            Strings ignored;
            if (peek().kind == Tok::PrevMsgctxt) {
                noteObsolete(take());
                if (!strings(Tok::PrevString, ignored)) return false;
                if (peek().kind != Tok::PrevMsgid) return syntaxError(), false;
            }
            noteObsolete(take());
            if (!strings(Tok::PrevString, ignored)) return false;
            if (peek().kind == Tok::PrevMsgidPlural) {
                noteObsolete(take());
                if (!strings(Tok::PrevString, ignored)) return false;
            }
        }

        // One entry and its list of translations serve every entry: no allocation per entry.
        PoEntry& entry = entry_;
        entry.context.reset();
        entry.idPlural.reset();
        entry.translations.clear();
        entry.line = 0;
        std::vector<Strings>& translations = translations_;
        translations.clear();
        Strings context;
        Strings id;
        long idLine = 0;
        if (peek().kind == Tok::Msgctxt) {
            const Token keyword = take();
            noteObsolete(keyword);
            entry.line = keyword.line;
            if (!strings(Tok::String, context)) return false;
            entry.context = context.text;
            if (peek().kind != Tok::Msgid) return syntaxError(), false;
        } else if (peek().kind != Tok::Msgid) {
            return syntaxError(), false;
        }
        const Token msgid = take();
        noteObsolete(msgid);
        idLine = msgid.line;
        if (entry.line == 0) entry.line = idLine;
        if (!strings(Tok::String, id)) return false;
        entry.id = id.text;
        entry.obsolete = msgid.obsolete;

        bool anyUnchecked = context.unchecked || id.unchecked;
        if (peek().kind == Tok::Msgstr) {
            const Token msgstr = take();
            noteObsolete(msgstr);
            if (peek().kind == Tok::LeftBracket) {
                if (!pluralForms(msgstr, translations)) return false;
                error(idLine, "missing 'msgid_plural' section");
                return true;
            }
            translations.emplace_back();
            if (!strings(Tok::String, translations.back())) return false;
        } else if (peek().kind == Tok::MsgidPlural) {
            noteObsolete(take());
            Strings plural;
            if (!strings(Tok::String, plural)) return false;
            entry.idPlural = plural.text;
            anyUnchecked = anyUnchecked || plural.unchecked;
            pluralCounter_ = 0;
            if (peek().kind != Tok::Msgstr) {
                error(idLine, "missing 'msgstr[]' section");
                return true;
            }
            if (!pluralForms(take(), translations)) return false;
        } else {
            error(idLine, "missing 'msgstr' section");
            return true;
        }

        // gettext takes in the entry once it has read the token after it; the header's
        // charset applies from there on.
        peek();
        for (Strings& translation : translations) {
            anyUnchecked = anyUnchecked || translation.unchecked;
            entry.translations.push_back(translation.text);
        }
        addEntry(entry, idLine, context.zeroByteLine, translations, anyUnchecked);
        return true;
    }

    // "msgstr[N] ..." forms, the first msgstr keyword already taken.
    bool pluralForms(Token msgstr, std::vector<Strings>& forms) {
        while (true) {
            noteObsolete(msgstr);
            if (peek().kind != Tok::LeftBracket) return syntaxError(), false;
            noteObsolete(take());
            if (peek().kind != Tok::Number) return syntaxError(), false;
            const Token index = take();
            noteObsolete(index);
            if (peek().kind != Tok::RightBracket) return syntaxError(), false;
            noteObsolete(take());
            if (index.number != pluralCounter_) {
                error(msgstr.line, pluralCounter_ == 0 ? "first plural form has nonzero index"
                                                       : "plural form has wrong index");
            }
            ++pluralCounter_;
            forms.emplace_back();
            if (!strings(Tok::String, forms.back())) return false;
            if (peek().kind != Tok::Msgstr) return true;
            msgstr = take();
        }
    }

    void addEntry(PoEntry& entry, long idLine, long contextZeroByteLine,
                  const std::vector<Strings>& translations, bool anyUnchecked) {
        const bool fuzzy = std::exchange(fuzzy_, false);
        if (!entry.context && entry.id.empty() && !entry.obsolete) {
            readHeader(entry.translations.front());
        }
        // The header entry and the msgctxt and msgid of every entry, obsolete ones too, are
        // unique in their domain (with U+0004 between msgctxt and msgid, as compiled catalogs
        // key them).
        if (const long first = firstLineOf(entry, idLine); first != 0) {
            out_.errors.push_back({located(idLine, "duplicate message definition") + " (" +
                                   located(first, "this is the location of the first definition") +
                                   ")"});
            return;
        }
        if (!entry.obsolete) {
            if (contextZeroByteLine != 0) {
                problem(contextZeroByteLine,
                        "a zero byte (\\0) in a msgctxt; gettext's tools end the text there", true);
            }
            for (const Strings& translation : translations) {
                if (translation.zeroByteLine == 0) continue;
                problem(translation.zeroByteLine,
                        "a zero byte (\\0) in a translation; gettext's tools end the text there, "
                        "so write it as \xE2\x90\x80 (U+2400), as restext exports it",
                        true);
                break;
            }
        }
        // Characters are checked once the header names UTF-8; escapes and text before the header
        // are checked here, while the file has no other error (a bad character is told once).
        if (out_.errors.empty() && anyUnchecked) {
            if (const char* field = fieldNotUtf8(entry)) {
                problem(entry.line, std::string("the ") + field + " is not valid UTF-8", true);
            }
        }
        entry.fuzzy = fuzzy;
        if (onEntry_ != nullptr) {
            (*onEntry_)(entry);
        } else {
            out_.entries.push_back(entry);
        }
    }

    // The line of the first entry with the key of this one, or 0 after keeping this one's.
    long firstLineOf(const PoEntry& entry, long idLine) {
        if (entry.context && domain_ == kDefaultDomain) {
            if (FirstLinesByNumber::Kept* kept = firstLinesByNumber_.find(*entry.context)) {
                if (kept->line == 0) {
                    *kept = {entry.id, idLine};
                    return 0;
                }
                if (kept->id == entry.id) return kept->line;
            }
        }
        key_.assign(domain_);
        key_ += '\0';
        if (entry.context) {
            key_ += *entry.context;
            key_ += '\x04';
        }
        key_ += entry.id;
        if (const long first = firstLines_.find(key_); first != 0) return first;
        firstLines_.add(keys_.keep(key_), idLine);
        return 0;
    }

    // The first string of the entry that is not valid UTF-8, by its keyword; nullptr if none.
    static const char* fieldNotUtf8(const PoEntry& entry) {
        if (entry.context && !isValidUtf8(*entry.context)) return "msgctxt";
        if (!isValidUtf8(entry.id)) return "msgid";
        if (entry.idPlural && !isValidUtf8(*entry.idPlural)) return "msgid_plural";
        for (const std::string_view translation : entry.translations) {
            if (!isValidUtf8(translation)) return "msgstr";
        }
        return nullptr;
    }

    // The charset as gettext finds it: the text after "charset=" anywhere in the header, up to
    // a blank or a line break. From here on characters are checked in it.
    void readHeader(std::string_view header) {
        const std::size_t at = header.find("charset=");
        if (at == std::string_view::npos) {
            if (!name_.ends_with(".pot")) {
                out_.warnings.push_back(name_ +
                                        ": the header names no charset; the file is read as UTF-8");
            }
            return;
        }
        const std::size_t start = at + 8;
        const std::string charset(
            header.substr(start, header.find_first_of(" \t\n", start) - start));
        if (equalsIgnoringAsciiCase(charset, "UTF-8")) {
            check_ = CharCheck::Utf8;
        } else if (equalsIgnoringAsciiCase(charset, "ASCII") ||
                   equalsIgnoringAsciiCase(charset, "US-ASCII") ||
                   equalsIgnoringAsciiCase(charset, "ANSI_X3.4-1968")) {
            check_ = CharCheck::Ascii;
        } else if (!charset.empty() && !equalsIgnoringAsciiCase(charset, "UTF8") &&
                   charset != "CHARSET") {
            // gettext's placeholder CHARSET and the name UTF8 leave the file unchecked there;
            // strings are checked as UTF-8 all the same.
            out_.errors.push_back({name_ + ": the charset " + charset +
                                       " is not supported; convert the file to UTF-8 first "
                                       "(msgconv -t UTF-8)",
                                   true});
        }
    }

    // --- problems ---

    std::string located(long line, std::string_view what) const {
        return name_ + ":" + std::to_string(line) + ": " + std::string(what);
    }
    void error(long line, std::string_view what) { problem(line, what, false); }
    void problem(long line, std::string_view what, bool gettextAccepts) {
        out_.errors.push_back({located(line, what), gettextAccepts});
    }
    void syntaxError() { error(line_, "syntax error"); }

    std::string_view text_;
    const std::string& name_;
    PoFileContent& out_;
    const std::function<void(PoEntry&)>* onEntry_;  // null: entries go into out_

    std::size_t pos_ = 0;
    long line_ = 1;
    std::vector<Char> pushedBack_;
    bool endSeen_ = false;
    CharCheck check_ = CharCheck::None;
    bool reportBadChars_ = true;
    bool obsolete_ = false;
    bool previous_ = false;

    Token lookahead_;
    bool haveLookahead_ = false;
    bool fuzzy_ = false;  // a "fuzzy" flag since the last entry
    bool entryObsolete_ = false;
    bool inconsistentReported_ = false;
    long pluralCounter_ = 0;
    bool uncheckedBytes_ = false;      // in the string being read
    std::string piecing_;  // a string that is not a plain run, put together
    std::string joining_;  // the parts of a string continued over lines, put together
    PoEntry entry_;        // being read
    std::vector<Strings> translations_;  // of it
    static constexpr std::string_view kDefaultDomain = "messages";  // gettext's
    std::string domain_{kDefaultDomain};
    std::string key_;                  // of the entry being added
    TextArena keys_;  // of the entries read so far
    FirstLines firstLines_;  // of each entry's msgid, by key
    FirstLinesByNumber firstLinesByNumber_;  // of those whose msgctxt is a number
};

}  // namespace

PoFileContent parsePo(std::string_view text, const std::string& name) {
    PoFileContent content;
    content.text = ByteBuffer(text);
    PoParser(content.text.view(), name, content, nullptr).parseFile();
    return content;
}

PoFileContent parsePo(std::string_view text, const std::string& name,
                      const std::function<void(PoEntry&)>& onEntry) {
    return parsePo(ByteBuffer(text), name, onEntry);
}

PoFileContent parsePo(ByteBuffer text, const std::string& name,
                      const std::function<void(PoEntry&)>& onEntry) {
    PoFileContent content;
    content.text = std::move(text);
    PoParser(content.text.view(), name, content, &onEntry).parseFile();
    return content;
}

PoFileContent readPoFile(const std::string& path) {
    auto failure = [&path] {
        return PoFileError("Cannot open file \"" + path + "\". " + errnoReasonText(errno));
    };
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"),
                                                            &std::fclose);
    if (!file) throw failure();
    std::string text;
    char buffer[65536];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get())) {
        text.append(buffer, count);
    }
    if (std::ferror(file.get())) throw failure();
    return parsePo(text, path);
}

}  // namespace zarn
