/*
 * Turns the bytes of a player's settings file into dated entries in one folder and reads them
 * back. The file name is the only index: historyEntryName writes time, serial, volume tag and
 * sequence into it, and fromFileName must parse exactly that form, so the two change together.
 * Both ways of keeping an entry end in keep, which creates the file and then prunes the folder.
 * The set of volume tags already seen lasts only as long as the PlayerHistory object.
 */
#include "history.h"

#include "image/fields.h"
#include "messages.h"
#include "recognition.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace ovaro {
namespace {

const QString kTimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
const QString kNoSerial = QStringLiteral("sans-serie");
const QString kSuffix = QStringLiteral(".dat");

// The newest first: by time, then by sequence within a millisecond.
bool newerFirst(const HistoryEntry& a, const HistoryEntry& b) {
  // The file name settles ties between different volumes kept in the same millisecond, so the
  // order doesn't depend on how the folder was listed.
  if (a.time != b.time) return a.time > b.time;
  if (a.sequence != b.sequence) return a.sequence > b.sequence;
  return a.fileName > b.fileName;
}

// Names that don't parse are dropped here, which is how pruning never reaches a foreign file in
// the folder.
QList<HistoryEntry> entriesNamed(const QStringList& names) {
  QList<HistoryEntry> entries;
  entries.reserve(names.size());
  for (const QString& name : names)
    if (std::optional<HistoryEntry> entry = HistoryEntry::fromFileName(name)) entries << *entry;
  std::sort(entries.begin(), entries.end(), newerFirst);
  return entries;
}

}  // namespace

std::optional<HistoryEntry> HistoryEntry::fromFileName(const QString& fileName) {
  static const QRegularExpression kName(QStringLiteral(
      "^(\\d{8})-(\\d{6})-(\\d{3})_([0-9A-F]{4}-[0-9A-F]{4}|sans-serie)_([0-9a-f]{8})(?:-([1-9]\\d{0,3}))?\\.dat$"));
  const QRegularExpressionMatch match = kName.match(fileName);
  if (!match.hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
  const QTime time = QTime::fromString(match.captured(2) + match.captured(3), QStringLiteral("HHmmsszzz"));
  // The pattern checks digits only: 20260231 matches it but is no date, so the name is refused
  // here.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  HistoryEntry entry;
  entry.fileName = fileName;
  entry.time = QDateTime(date, time, Qt::UTC);
  if (match.captured(4) != kNoSerial) {
    bool ok = false;
    const quint32 serial = match.captured(4).remove(QLatin1Char('-')).toUInt(&ok, 16);
    // A serial of 0000-0000 is left unset, as for sans-serie.
    if (ok && serial != 0) entry.serial = serial;
  }
  entry.volume = match.captured(5);
  // A first entry has no suffix and reads as 1; "-2" gives 2.
  entry.sequence = match.captured(6).isEmpty() ? 1 : match.captured(6).toInt();
  return entry;
}

QString historyVolumeTag(const VolumeIdentity& volume) {
  const QByteArray digest = QCryptographicHash::hash(volumeKey(volume).toUtf8(), QCryptographicHash::Sha1);
  // Eight hex digits are the first four bytes of the digest. Changing this, or volumeKey, would
  // cut existing entries off from their volume.
  return QString::fromLatin1(digest.toHex().left(8));
}

QString historyEntryName(const QDateTime& time, const VolumeIdentity& volume, int sequence) {
  return time.toUTC().toString(kTimeFormat) + QLatin1Char('_') +
         (hasSerial(volume) ? text::serialDigits(*volume.serial) : kNoSerial) + QLatin1Char('_') +
         historyVolumeTag(volume) + (sequence > 1 ? QStringLiteral("-%1").arg(sequence) : QString()) + kSuffix;
}

FileResult PlayerHistory::keepBeforeWrite(const QByteArray& bytes, const VolumeIdentity& volume) {
  return keep(bytes, volume);
}

FileResult PlayerHistory::keepFirstRead(const QByteArray& bytes, const VolumeIdentity& volume) {
  const QString tag = historyVolumeTag(volume);
  if (readThisRun_.contains(tag)) return FileResult::success();
  // What that volume's newest entry holds already needs no other entry.
  for (const HistoryEntry& entry : entries()) {
    // Only the volume's newest entry is compared. With A kept, then B, a first read of A adds a
    // new entry although an older one holds the same bytes.
    if (entry.volume != tag) continue;
    QByteArray newest;
    if (read(entry, newest) && newest == bytes) {
      readThisRun_.insert(tag);
      return FileResult::success();
    }
    break;
  }
  const FileResult kept = keep(bytes, volume);
  if (kept) readThisRun_.insert(tag);
  return kept;
}

FileResult PlayerHistory::keep(const QByteArray& bytes, const VolumeIdentity& volume) {
  const QString dir = folder();
  if (const FileResult made = platform_.makeFolder(dir); !made) return made;
  // Taken once, so that every name tried below shares one millisecond and differs by sequence
  // alone.
  const QDateTime now = clock().toUTC();
  const QStringList names = platform_.fileNames(dir);
  // Never over another entry: a name taken meanwhile (another run of the
  // program) is refused by createFile, and the next sequence tried.
  FileResult created = FileResult::failure(text::kAlreadyExists);
  for (int sequence = 1; sequence <= 100 && !created; ++sequence) {
    const QString name = historyEntryName(now, volume, sequence);
    if (names.contains(name)) continue;
    created = platform_.createFile(dir + name, bytes);
    // Only a taken name is worth another sequence; any other failure, such as a full disk, ends
    // the attempt.
    if (!created && created.reason != text::kAlreadyExists) return created;
    // The names were listed before the creation, so the new one is added for it to count towards
    // the limits.
    if (created) prune(entriesNamed(names + QStringList{name}), now);
  }
  return created;
}

// Relies on the order, since an entry's position is its rank. Index 50, the 51st newest, goes only
// if over a year old; index 1000 goes at any age.
void PlayerHistory::prune(const QList<HistoryEntry>& newestFirst, const QDateTime& now) {
  const QDateTime oldest = now.addYears(-kMaxAgeYears);
  for (qsizetype i = kKeptWhateverTheirAge; i < newestFirst.size(); ++i)
    if (i >= kMostEntries || newestFirst[i].time < oldest)
      // One that cannot go now goes at the next entry kept.
      (void)platform_.removeFile(folder() + newestFirst[i].fileName);
}

QList<HistoryEntry> PlayerHistory::entries() const { return entriesNamed(platform_.fileNames(folder())); }

FileResult PlayerHistory::read(const HistoryEntry& entry, QByteArray& bytes) const {
  const QString path = folder() + entry.fileName;
  // Through the system's cache: a thousand entries read at once.
  if (const std::unique_ptr<QIODevice> file = platform_.openForReading(path)) {
    bytes = file->read(kMaxReadBytes + 1);
    return FileResult::success();
  }
  // What the read from the medium says of it (and its bytes, should it read now).
  return platform_.readFile(path, kMaxReadBytes + 1, bytes);
}

}  // namespace ovaro
