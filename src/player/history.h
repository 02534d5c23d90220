// The history of the player's file: what it held before each write of the
// program's, and at the first read of each player in a run when that is not
// already its newest entry, so that what a player held before the program
// ever wrote to it is there too.
//
// Each entry is a file of its own in the history folder (Platform::
// historyFolder), holding the bytes as they were read, so that it is a
// settings file like any other (--compare and --print read it too). Its
// name tells when it was kept, in UTC to the millisecond, the serial of the
// player's volume and eight hexadecimal digits that tell that volume
// (its serial, medium and size, volumeKey), with "-2", "-3"... for a second
// entry of the same millisecond:
//
//   20260314-150926-123_1234-ABCD_5f3a9c1e.dat
//   20260314-150926-123_sans-serie_da39a3ee.dat     (a volume without a serial)
//
// An entry is written whole or not at all, never over another one
// (Platform::createFile). After each one, the entries beyond the newest 50
// that are older than a year go, and so do all beyond the newest 1000 (at
// most about 620 KB). Other files of the folder are left alone. Only QtCore.
#pragma once

#include "platform/platform.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ovaro {

struct HistoryEntry {
  QString fileName;  // in the history folder
  QDateTime time;    // when it was kept, UTC
  std::optional<quint32> serial;
  QString volume;    // the eight digits that tell the player's volume
  int sequence = 1;  // 2, 3... for a later entry of the same millisecond

  // The entry of this file name; none for a name that is not an entry's.
  static std::optional<HistoryEntry> fromFileName(const QString& fileName);
};

// When an entry is kept.
enum class KeptWhen {
  kBeforeWrite,  // just before a write to the player's file
  kFirstRead,    // the first read of that player in the run
};

class PlayerHistory {
 public:
  // The newest entries kept whatever their age, the age beyond which the
  // others go, and the most entries there are.
  static constexpr int kKeptWhateverTheirAge = 50;
  static constexpr int kMaxAgeYears = 1;
  static constexpr int kMostEntries = 1000;

  explicit PlayerHistory(Platform& platform) : platform_(platform) {}

  // The history folder, ending with "/".
  QString folder() const { return platform_.historyFolder(); }

  // Keeps bytes, what the file of the player on this volume holds just
  // before a write, as a new entry; why not when it cannot.
  FileResult keepBeforeWrite(const QByteArray& bytes, const VolumeIdentity& volume);
  // At a read of that file: the first read of its volume in this run is kept
  // when it is not what that volume's newest entry holds. Later reads keep
  // nothing. A read whose entry could not be kept counts as none.
  FileResult keepFirstRead(const QByteArray& bytes, const VolumeIdentity& volume);

  // Every entry, newest first.
  QList<HistoryEntry> entries() const;
  // The bytes of an entry (at most 801: one more than any settings file).
  FileResult read(const HistoryEntry& entry, QByteArray& bytes) const;

  // The time now, in UTC (the tests set another).
  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };

 private:
  FileResult keep(const QByteArray& bytes, const VolumeIdentity& volume);
  void prune(const QList<HistoryEntry>& newestFirst, const QDateTime& now);

  Platform& platform_;
  QSet<QString> readThisRun_;  // the volumes whose first read is behind
};

// The eight digits that tell a volume in the entries' names.
QString historyVolumeTag(const VolumeIdentity& volume);
// The name of the entry kept at this time for this volume, the sequence-th of its millisecond.
QString historyEntryName(const QDateTime& time, const VolumeIdentity& volume, int sequence = 1);

}  // namespace ovaro
