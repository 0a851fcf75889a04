// mangen: writes a manual page (man(7) markup) from the Markdown that the README shows, so the
// README and the page are one text and cannot drift apart.
//
//   mangen SOURCE.md NAME "SUMMARY" VERSION OUT.1 [MARKER]
//
// With MARKER, only the lines between "<!-- MARKER begin -->" and "<!-- MARKER end -->" are
// used; without it, the whole file. The Markdown is the small part that the manuals use:
// headings (one section each), paragraphs, fenced code blocks (``` lines; the word after the
// opening fence is dropped) and indented ones, definition lists (a term line, then ": " and its
// text), "- " lists and `code`. The text before the first heading is the
// DESCRIPTION, placed after the SYNOPSIS.
#include <cctype>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Characters that roff would read as markup.
std::string escaped(const std::string& text, bool code) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && code) {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

// A line of running text: `code` in bold, [text](link) as its text.
std::string inlineText(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '`') {
            const auto end = line.find('`', i + 1);
            if (end != std::string::npos) {
                out += "\\fB" + escaped(line.substr(i + 1, end - i - 1), true) + "\\fR";
                i = end + 1;
                continue;
            }
        }
        if (line[i] == '[') {
            const auto close = line.find("](", i);
            const auto end = close == std::string::npos ? close : line.find(')', close);
            if (end != std::string::npos) {
                out += escaped(line.substr(i + 1, close - i - 1), false);
                i = end + 1;
                continue;
            }
        }
        out += escaped(std::string(1, line[i]), false);
        ++i;
    }
    // A line that starts with a dot or a quote would be a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// A line of a code block, kept as it is.
std::string codeLine(const std::string& line) {
    std::string code = escaped(line, true);
    // A line that starts with a dot or a quote would be a request.
    if (!code.empty() && (code[0] == '.' || code[0] == '\'')) code = "\\&" + code;
    return code + '\n';
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct Section {
    std::string title;
    std::vector<std::string> lines;
};

// The Markdown lines, split at their headings; the lines before the first heading come first
// with an empty title.
std::vector<Section> sectionsOf(const std::vector<std::string>& lines) {
    std::vector<Section> sections(1);
    for (const std::string& line : lines) {
        if (startsWith(line, "##")) {
            sections.push_back({trimmed(line.substr(line.find_first_not_of('#'))), {}});
        } else {
            sections.back().lines.push_back(line);
        }
    }
    return sections;
}

void writeBody(std::ostream& out, const std::vector<std::string>& lines) {
    bool inParagraph = false;
    bool first = true;
    const auto startBlock = [&](const char* request) {
        if (!first) out << request << '\n';
        first = false;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (trimmed(line).empty()) {
            inParagraph = false;
        } else if (startsWith(line, "<!--") || startsWith(line, "![")) {
            // comments and pictures have no place on a terminal
        } else if (startsWith(line, "```")) {
            startBlock(".PP");
            out << ".RS 4\n.nf\n";
            for (++i; i < lines.size() && !startsWith(lines[i], "```"); ++i)
                out << codeLine(lines[i]);
            out << ".fi\n.RE\n";
            inParagraph = false;
        } else if (startsWith(line, "    ")) {
            startBlock(".PP");
            out << ".RS 4\n.nf\n";
            for (; i < lines.size() && (startsWith(lines[i], "    ") || trimmed(lines[i]).empty());
                 ++i) {
                // A blank line inside the block stays; one that ends it does not.
                if (trimmed(lines[i]).empty() &&
                    (i + 1 >= lines.size() || !startsWith(lines[i + 1], "    ")))
                    break;
                out << codeLine(lines[i].size() > 4 ? lines[i].substr(4) : "");
            }
            out << ".fi\n.RE\n";
            inParagraph = false;
        } else if (i + 1 < lines.size() && startsWith(lines[i + 1], ": ")) {
            out << ".TP\n" << inlineText(line) << '\n';
            out << inlineText(lines[++i].substr(2)) << '\n';
            while (i + 1 < lines.size() && startsWith(lines[i + 1], "  ") &&
                   !trimmed(lines[i + 1]).empty())
                out << inlineText(trimmed(lines[++i])) << '\n';
            first = false;
            inParagraph = false;
        } else if (startsWith(line, "- ")) {
            out << ".IP \\(bu 2\n" << inlineText(line.substr(2)) << '\n';
            first = false;
            inParagraph = true;
        } else {
            if (!inParagraph) startBlock(".PP");
            first = false;
            out << inlineText(trimmed(line)) << '\n';
            inParagraph = true;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::cerr << "usage: mangen SOURCE.md NAME SUMMARY VERSION OUT.1 [MARKER]\n";
        return 2;
    }
    const std::string source = argv[1], name = argv[2], summary = argv[3], version = argv[4];
    std::ifstream in(source);
    if (!in) {
        std::cerr << "mangen: cannot read " << source << '\n';
        return 1;
    }
    std::vector<std::string> lines;
    bool inside = argc == 6;
    bool found = argc == 6;
    for (std::string line; std::getline(in, line);) {
        if (argc == 7 && trimmed(line) == "<!-- " + std::string(argv[6]) + " begin -->") {
            inside = found = true;
        } else if (argc == 7 && trimmed(line) == "<!-- " + std::string(argv[6]) + " end -->") {
            inside = false;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    if (!found) {
        std::cerr << "mangen: " << source << " has no \"<!-- " << argv[6] << " begin -->\"\n";
        return 1;
    }

    std::ostringstream out;
    out << ".TH " << upper(name) << " 1 \"\" \"ZarnResTextEdit " << version
        << "\" \"User Commands\"\n";
    out << ".SH NAME\n" << name << " \\- " << escaped(summary, false) << '\n';
    const std::vector<Section> sections = sectionsOf(lines);
    const auto writeSection = [&](const Section& section, const std::string& title) {
        out << ".SH " << upper(title) << '\n';
        writeBody(out, section.lines);
    };
    bool described = true;
    for (const std::string& line : sections[0].lines)
        if (!trimmed(line).empty() && !startsWith(line, "<!--")) described = false;
    for (std::size_t s = 1; s < sections.size(); ++s) {
        writeSection(sections[s], sections[s].title);
        if (!described && upper(sections[s].title) == "SYNOPSIS") {
            writeSection(sections[0], "DESCRIPTION");
            described = true;
        }
    }
    if (!described) writeSection(sections[0], "DESCRIPTION");

    std::ofstream file(argv[5], std::ios::binary);
    file << out.str();
    file.close();
    if (!file) {
        std::cerr << "mangen: cannot write " << argv[5] << '\n';
        return 1;
    }
    return 0;
}
