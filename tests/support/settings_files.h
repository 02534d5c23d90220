// The bytes the tests build and look at: files written and read whole,
// pseudo-random and listed bytes, settings files that load cleanly or that
// differ in every field, and station text in Windows-1252.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>

namespace ovaro::test {

// A file of these bytes at path (folders created as needed).
void writeBytes(const QString& path, const QByteArray& bytes);
QByteArray readBytes(const QString& path);
// n pseudo-random bytes, the same for the same seed.
QByteArray patternBytes(int n, unsigned seed = 1);
// The bytes of these values, 0..255 each: bytesOf({204, 85, 1}).
QByteArray bytesOf(std::initializer_list<int> values);
// A text as the Windows-1252 bytes a station file holds. Ends the test
// program (qFatal) at a character the code page does not have.
QByteArray windows1252(const QString& text);

// Bytes set at offsets: (offset, byte) pairs, and a file with them set.
using Edits = QList<QPair<int, int>>;
QByteArray edited(QByteArray bytes, const Edits& edits);

// A settings file that loads cleanly: every field holds a valid value in the
// form the controls write it, and every byte no field covers is noise.
QByteArray cleanSettingsFile(unsigned seed = 1);
// Two settings files that load without a message and differ in every field
// (variants 0 and 1): a load of one over the other changes every control, so
// every edit handler runs.
QByteArray contrastingSettingsFile(int variant);

}  // namespace ovaro::test
