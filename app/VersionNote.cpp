/*
 * Looks up the version by walking the section table of an ELF file. packageVersionOf opens the
 * file; readPackageVersion first has ElfReader settle class and byte order, on which the later
 * field reads depend, then loads the section headers and the section names. The bytes of the first
 * section with the wanted name go to versionInNotes, which steps from note to note and takes the
 * version out of the JSON payload. A failed step ends in an empty string, so a damaged file looks
 * the same to the caller as one without a note.
 */
#include "VersionNote.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <cstring>
#include <optional>

namespace zarn {

namespace {

// Reads the fields of an ELF file of either class and byte order. Every offset and count comes
// from the file, so each read is checked against the file's length.
class ElfReader {
public:
    // Keeps a reference only: the file must be open already and outlive the reader.
    explicit ElfReader(QFile& file) : m_file(file) {}

    // Must succeed before a multi-byte field is read, because the defaults stand for a 32-bit
    // little-endian file and would give wrong offsets and values for others.
    bool readIdentity() {
        const QByteArray ident = bytesAt(0, 16);
        // The literal is split because a hex escape takes in all hex digits that follow: in one
        // piece, the E would become part of the escape.
        if (ident.size() != 16 || !ident.startsWith("\x7f"
                                                    "ELF"))
            return false;
        if (ident[4] != 1 && ident[4] != 2) return false;  // ELFCLASS32 / ELFCLASS64
        if (ident[5] != 1 && ident[5] != 2) return false;  // ELFDATA2LSB / ELFDATA2MSB
        m_is64 = ident[4] == 2;
        m_bigEndian = ident[5] == 2;
        return true;
    }

    bool is64() const { return m_is64; }

    // Gives exactly the wanted range or, when it does not fit the file, nothing. The check
    // subtracts instead of adding so that a huge offset plus count cannot overflow: in a file of
    // 120 bytes, offset 100 with count 50 fails as 50 > 20. A 64-bit field too large for qint64
    // arrives negative and is refused too. Callers compare the size to notice a short read.
    QByteArray bytesAt(qint64 offset, qint64 count) {
        if (offset < 0 || count < 0 || offset > m_file.size() || count > m_file.size() - offset)
            return {};
        if (!m_file.seek(offset)) return {};
        return m_file.read(count);
    }

    std::optional<quint64> unsignedAt(qint64 offset, int width) {
        const QByteArray bytes = bytesAt(offset, width);
        if (bytes.size() != width) return std::nullopt;
        return unsignedIn(bytes, 0, width);
    }

    // Does no bounds check: the caller guarantees that width bytes exist at offset. Any width
    // other than 2 or 4 reads eight bytes.
    quint64 unsignedIn(const QByteArray& bytes, qsizetype offset, int width) const {
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
        switch (width) {
            case 2:
                return m_bigEndian ? qFromBigEndian<quint16>(data)
                                   : qFromLittleEndian<quint16>(data);
            case 4:
                return m_bigEndian ? qFromBigEndian<quint32>(data)
                                   : qFromLittleEndian<quint32>(data);
            default:
                return m_bigEndian ? qFromBigEndian<quint64>(data)
                                   : qFromLittleEndian<quint64>(data);
        }
    }

private:
    QFile& m_file;
    bool m_is64 = false;
    bool m_bigEndian = false;
};

// Holds 32-bit and 64-bit headers alike, widened to 64 bits.
struct Section {
    quint64 nameOffset = 0;
    quint64 offset = 0;
    quint64 size = 0;
};

// The notes of one section: namesz, descsz, type, then name and descriptor, each padded to 4.
QString versionInNotes(const ElfReader& elf, const QByteArray& notes) {
    qsizetype at = 0;
    // Twelve bytes are the three leading words; a shorter rest ends the walk. Each note moves the
    // position on by at least 12, so the loop ends.
    while (notes.size() - at >= 12) {
        const quint64 nameSize = elf.unsignedIn(notes, at, 4);
        const quint64 descSize = elf.unsignedIn(notes, at + 4, 4);
        const quint64 type = elf.unsignedIn(notes, at + 8, 4);
        const quint64 nameStart = static_cast<quint64>(at) + 12;
        // Rounds up to a multiple of 4. With the note at 0, a name of 4 bytes puts the descriptor
        // at 16, and 21 descriptor bytes take 24, so the next note starts at 40. The sizes are
        // 32-bit values added in 64 bits, so the sums cannot wrap.
        const quint64 descStart = nameStart + ((nameSize + 3) & ~quint64{3});
        const quint64 next = descStart + ((descSize + 3) & ~quint64{3});
        if (next > static_cast<quint64>(notes.size())) return {};
        const QByteArray name =
            notes.mid(static_cast<qsizetype>(nameStart), static_cast<qsizetype>(nameSize));
        // The owner's size counts its closing zero byte, hence 4 for three letters.
        if (type == kPackageNoteType && name == QByteArray("FDO", 4)) {
            QByteArray json =
                notes.mid(static_cast<qsizetype>(descStart), static_cast<qsizetype>(descSize));
            while (json.endsWith('\0')) json.chop(1);
            // Zero bytes left at the end would make the parser reject the text. A failed parse
            // gives an empty object, and a missing or non-string version an empty string.
            const QJsonDocument doc = QJsonDocument::fromJson(json);
            return doc.object().value(QStringLiteral("version")).toString();
        }
        at = static_cast<qsizetype>(next);
    }
    return {};
}

QString readPackageVersion(QFile& file) {
    ElfReader elf(file);
    if (!elf.readIdentity()) return {};
    const int word = elf.is64() ? 8 : 4;
    // ELF header: e_shoff, e_shentsize, e_shnum and e_shstrndx.
    const auto sectionTable = elf.unsignedAt(elf.is64() ? 0x28 : 0x20, word);
    const auto entrySize = elf.unsignedAt(elf.is64() ? 0x3A : 0x2E, 2);
    const auto count = elf.unsignedAt(elf.is64() ? 0x3C : 0x30, 2);
    const auto namesIndex = elf.unsignedAt(elf.is64() ? 0x3E : 0x32, 2);
    if (!sectionTable || !entrySize || !count || !namesIndex) return {};
    // Entries shorter than a section header would let sectionAt read past the table; longer ones
    // are fine, as entrySize is only the stride. The index check also turns away a count of 0.
    if (*entrySize < static_cast<quint64>(elf.is64() ? 0x40 : 0x28) || *namesIndex >= *count)
        return {};

    const QByteArray table =
        elf.bytesAt(static_cast<qint64>(*sectionTable), static_cast<qint64>(*entrySize * *count));
    if (table.size() != static_cast<qsizetype>(*entrySize * *count)) return {};
    // The index must be below count, as the reads from the table are unchecked.
    const auto sectionAt = [&](quint64 index) {
        const auto base = static_cast<qsizetype>(index * *entrySize);
        Section s;
        s.nameOffset = elf.unsignedIn(table, base, 4);
        s.offset = elf.unsignedIn(table, base + (elf.is64() ? 0x18 : 0x10), word);
        s.size = elf.unsignedIn(table, base + (elf.is64() ? 0x20 : 0x14), word);
        return s;
    };

    const Section names = sectionAt(*namesIndex);
    const QByteArray nameTable =
        elf.bytesAt(static_cast<qint64>(names.offset), static_cast<qint64>(names.size));
    if (nameTable.size() != static_cast<qsizetype>(names.size)) return {};

    static constexpr char kSectionName[] = ".note.package";
    for (quint64 i = 0; i < *count; ++i) {
        const Section s = sectionAt(i);
        if (s.nameOffset >= names.size) continue;
        const char* name = nameTable.constData() + s.nameOffset;
        const auto room = static_cast<std::size_t>(names.size - s.nameOffset);
        // The length check has to come first: a name without a zero byte before the end of the
        // table would send strcmp past the buffer.
        if (strnlen(name, room) == room || std::strcmp(name, kSectionName) != 0) continue;
        const QByteArray notes =
            elf.bytesAt(static_cast<qint64>(s.offset), static_cast<qint64>(s.size));
        if (notes.size() != static_cast<qsizetype>(s.size)) return {};
        return versionInNotes(elf, notes);
    }
    return {};
}

}  // namespace

QString packageVersionOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return readPackageVersion(file);
}

}  // namespace zarn
