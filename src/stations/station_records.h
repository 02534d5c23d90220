// The records of the station file: the text routines that cut them into
// fields, the city entries of cityList and the station lines of stationList.
//
// A record is "key;note;frequency;name;frequency;name...". The key is the
// city's name followed by one character that is never shown. Every search is
// an exact character match, and "blank" means the space character only.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ovaro {

// The text before the first ";"; the whole text when it holds none.
QString firstField(const QString& s);
// The text after the first ";"; the empty text when it holds none.
QString afterFirstField(const QString& s);
// The text before the first blank; the whole text when it holds none.
QString beforeFirstBlank(const QString& s);

// The cityList entry of a record: the key with the blanks at both ends removed
// and its last character dropped, " (", the note with the blanks at both ends
// removed, ")". "LYON1;Rhône;88.4;Radio Une" gives "LYON (Rhône)".
// A record whose key is empty once trimmed (an empty line, a record that
// begins with ";") has no entry.
std::optional<QString> cityEntry(const QString& record);

// The city an entry stands for: the text before the last "(" less the blank
// before it ("LYON (Rhône)" gives "LYON"). A note holding "(" therefore gives
// a city no record matches. Empty when the entry holds no "(" past its start.
QString cityOfEntry(const QString& entry);

// Whether a record belongs to city: its key as it stands (not trimmed) less
// its last character equals city exactly. A record with an empty key belongs
// to no city. When several records match, the caller keeps the last one.
bool recordIsCity(const QString& record, const QString& city);

// The stationList lines of a chosen record: "frequency name" for each pair after
// the note, both as they stand. Always at least one line: a record without
// stations (or no record at all) gives a line holding a single blank.
QStringList stationLines(const QString& record);

}  // namespace ovaro
