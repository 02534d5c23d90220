#include "station_records.h"

#include <QStringView>

namespace ovaro {

namespace {

constexpr QChar kSeparator = u';';
constexpr QChar kBlank = u' ';

QStringView firstFieldOf(QStringView s) {
  const qsizetype at = s.indexOf(kSeparator);
  return at < 0 ? s : s.left(at);
}

QStringView afterFirstFieldOf(QStringView s) {
  const qsizetype at = s.indexOf(kSeparator);
  return at < 0 ? QStringView() : s.mid(at + 1);
}

QStringView trimBlanks(QStringView s) {
  while (!s.isEmpty() && s.front() == kBlank) s = s.mid(1);
  while (!s.isEmpty() && s.back() == kBlank) s.chop(1);
  return s;
}

// A key less its hidden last character. A character outside the BMP goes as
// a whole, so that a UTF-8 file never leaves half a surrogate pair behind.
QStringView withoutLastCharacter(QStringView key) {
  const qsizetype n = key.size();
  if (n >= 2 && key[n - 1].isLowSurrogate() && key[n - 2].isHighSurrogate()) return key.left(n - 2);
  return key.left(n - 1);
}

}  // namespace

QString firstField(const QString& s) {
  const qsizetype at = s.indexOf(kSeparator);
  return at < 0 ? s : s.left(at);
}

QString afterFirstField(const QString& s) {
  const qsizetype at = s.indexOf(kSeparator);
  return at < 0 ? QString() : s.mid(at + 1);
}

QString beforeFirstBlank(const QString& s) {
  const qsizetype at = s.indexOf(kBlank);
  return at < 0 ? s : s.left(at);
}

std::optional<QString> cityEntry(const QString& record) {
  const QStringView key = trimBlanks(firstFieldOf(record));
  if (key.isEmpty()) return std::nullopt;
  const QStringView city = withoutLastCharacter(key);
  const QStringView note = trimBlanks(firstFieldOf(afterFirstFieldOf(record)));
  QString entry;
  entry.reserve(city.size() + note.size() + 3);
  entry.append(city).append(u" (").append(note).append(u')');
  return entry;
}

QString cityOfEntry(const QString& entry) {
  const qsizetype open = entry.lastIndexOf(u'(');
  return open < 1 ? QString() : entry.left(open - 1);
}

bool recordIsCity(const QString& record, const QString& city) {
  const QStringView key = firstFieldOf(record);
  return !key.isEmpty() && withoutLastCharacter(key) == city;
}

QStringList stationLines(const QString& record) {
  QStringView rest = afterFirstFieldOf(afterFirstFieldOf(record));
  QStringList lines;
  do {
    const QStringView frequency = firstFieldOf(rest);
    rest = afterFirstFieldOf(rest);
    const QStringView name = firstFieldOf(rest);
    rest = afterFirstFieldOf(rest);
    QString line;
    line.reserve(frequency.size() + 1 + name.size());
    line.append(frequency).append(kBlank).append(name);
    lines.append(std::move(line));
  } while (!rest.isEmpty());
  return lines;
}

}  // namespace ovaro
