// Windows-1252, the code page of the station directory, on every platform.
//
// Qt reaches this code page only through ICU, and a Qt built without ICU (as
// for Windows here) has no such codec at all: the program carries its own table.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace ovaro {

// The character of one byte. 0x00..0x7F and 0xA0..0xFF are Latin-1; the 27
// assigned bytes of 0x80..0x9F have their own characters; the five unassigned
// ones (0x81, 0x8D, 0x8F, 0x90, 0x9D) give the C1 control of the same value,
// as ICU does.
char16_t fromWindows1252(unsigned char byte);

// The bytes decoded, one character per byte.
QString fromWindows1252(QByteArrayView bytes);

// Decodes bytes into out, which has room for bytes.size() characters;
// returns the end of what was written.
QChar* fromWindows1252(QByteArrayView bytes, QChar* out);

// The byte of a character; -1 for a character the code page does not have.
int toWindows1252(char16_t character);

}  // namespace ovaro
