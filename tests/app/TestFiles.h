#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

// Small helpers that write the files the window tests work on.

inline void putI32(QByteArray& out, qint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A well-formed container: header with data start 10 + 4N, entry 0, the inner entries and the
// end entry, then the items.
inline QByteArray containerOf(const QList<QByteArray>& items, quint16 typeCode = 1) {
    QByteArray out;
    char code[2];
    qToLittleEndian(typeCode, code);
    out.append(code, 2);
    putI32(out, static_cast<qint32>(10 + 4 * items.size()));
    putI32(out, 0);
    qint32 end = 0;
    for (const QByteArray& item : items) {
        end += static_cast<qint32>(item.size());
        putI32(out, end);
    }
    for (const QByteArray& item : items) out += item;
    return out;
}

// Texts as the items of a text container: each followed by its zero byte.
inline QByteArray textContainerOf(const QList<QByteArray>& texts) {
    QList<QByteArray> items;
    for (const QByteArray& text : texts) items.append(text + '\0');
    return containerOf(items);
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The 769-byte palette tail: 0x0C and 256 RGB triples.
inline QByteArray paletteBytes() {
    QByteArray out(1, '\x0C');
    for (int i = 0; i < 256; ++i) out += QByteArray(3, static_cast<char>(i));
    return out;
}
