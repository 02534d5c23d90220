// Player: the one object that owns the player.
//
// Where the player is, how it is known (its file's identity, what its volume
// tells of itself, whether its volume has stayed mounted since), what was
// last read or written there, and which other players the owner was told
// of. It answers "is this the player?", "where is it now?", reads the
// player's file and writes an image to it. It shows nothing: its results are
// data that the window turns into texts.
#pragma once

#include "history.h"
#include "platform/platform.h"
#include "player_search.h"
#include "recognition.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ovaro {

// What the program can say of the player now.
enum class Presence {
  kPresent,     // its file is where root() says
  kAway,        // not found: unplugged, or another disk in its place
  kCannotTell,  // a disk is at its place that nothing can tell to be it (no serial, mounted again)
};

// What a look for the player found.
struct PlayerLook {
  Presence presence = Presence::kAway;
  bool moved = false;           // present at another place than before (root() says where)
  bool back = false;            // present again after being away or unknown
  QStringList newOtherPlayers;  // roots of other players' volumes plugged in since the last look
};

// What the player's file holds after a write that failed.
enum class FileLeft {
  kOldBytes,  // what it held before, read back
  kNewBytes,  // the image, read back
  kUnknown,   // neither could be read back
};

// What a write to the player came to: one outcome, with what that outcome needs.
struct WriteOutcome {
  enum class Kind {
    kWritten,             // the whole image landed and reads back
    kWrittenUnprotected,  // ... but hidden, system and read-only could not be set again (reason)
    kNotThePlayer,        // the player is not there: nothing was tried
    kFailed,              // the write failed (reason); left says what the file holds
    kCancelled,           // the file had changed on the player, and the owner chose not to write over it
    kReadInstead,         // ... and chose to read it instead
  };
  Kind kind = Kind::kFailed;
  QString reason;
  FileLeft left = FileLeft::kOldBytes;
  bool moved = false;   // written at another place than before, where it was found first (root() says where)
  bool merged = false;  // what was written is the question's merged bytes, not the image
};

// What to do with a player's file that is no longer what the program last
// read or wrote there (the player saved its own settings, another program
// wrote it): write the image over it, write other bytes instead (the
// player's file with the owner's changes put into it), read it, or cancel.
enum class ChangedFileAnswer { kWrite, kWriteMerged, kRead, kCancel };
struct ChangedFileReply {
  ChangedFileReply(ChangedFileAnswer answer, QByteArray merged = {}) : answer(answer), merged(std::move(merged)) {}
  ChangedFileAnswer answer;
  QByteArray merged;  // for kWriteMerged: the 621 bytes written instead of the image
};
using ChangedFileQuestion = std::function<ChangedFileReply(const QByteArray& onPlayer)>;

// What a read of the player's file came to.
struct PlayerRead {
  enum class Kind {
    kRead,        // bytes holds the file (at most 801 bytes: one more tells an over-long file)
    kNotPlugged,  // no file at the player's place
    kFailed,      // reason says why
  };
  Kind kind = Kind::kFailed;
  QString reason;
};

class Player {
 public:
  explicit Player(Platform& platform) : platform_(platform) {}

  // Start-up (or the owner's choice among several): the player's file found
  // in root, opened once to know it, and the players found on the volumes
  // then. A file that cannot be opened leaves the player unknown: then no
  // file is the player's until one is read.
  void record(const PlayerFile& found, const QList<PlayerFile>& onVolumes);

  const QString& root() const { return root_; }
  const QString& filePath() const { return filePath_; }
  Presence presence() const { return presence_; }
  // Whether the player can be told again once its volume is mounted again:
  // its volume has a serial (and its file was found at the volume's root).
  bool recognisable() const;
  // The first 621 bytes of the player's file as the program last read or
  // wrote them there; none before the first read.
  const std::optional<QByteArray>& lastBytes() const { return lastBytes_; }
  // The players found at volume roots at the last look (or start-up), the
  // player among them when it is at one.
  const QList<PlayerFile>& found() const { return found_; }

  // Whether the file at this place is the player's, by the rule of recognition.h.
  Recognition recognise(const FileIdentity& candidate) const;

  // Looks again, once volumes came or went: where it was, then (when it can
  // be told again) at the root of every volume, following it there.
  PlayerLook look();

  // Reads the player's file (at most 801 bytes), through one open file. The
  // owner asked for it ("lire ovaro", start-up, a player chosen): whatever
  // is at the player's place is the player from then on, also a disk the
  // program could not tell to be it.
  PlayerRead read(QByteArray& bytes);

  // Writes the image's 621 bytes to the player, in three steps: open the
  // player's file and check it is the player's (looking for it elsewhere
  // first when it is not where it was); when the file no longer holds what
  // was last read or written there, ask (and write the bytes the answer
  // gives instead, when it gives some); then, once the file is checked to
  // be still the one at the player's place, write and check what landed.
  WriteOutcome write(const QByteArray& image, const ChangedFileQuestion& changed = {});

  // From now on, what the player's file holds is kept in history just
  // before each write (read through the file the write holds; also when the
  // write then fails, not when the player is not there) and at the first
  // read of each player in the run. notKept is told why, whenever it cannot
  // be, before the write goes on. None (the default): nothing is kept.
  using HistoryNotKept = std::function<void(KeptWhen when, const QString& reason)>;
  void keepHistory(PlayerHistory* history, HistoryNotKept notKept);

 private:
  struct Opened {
    std::unique_ptr<HeldFile> file;
    QString failure;  // when the file is there but could not be opened
  };
  Continuity continuity() const;
  // The player's file, opened at its place; or found elsewhere (moved).
  Opened locate(bool& moved);
  // Opens the file at path; null when there is none.
  Opened open(const QString& path);
  // The file held is still the one at the player's place.
  bool stillAtItsPlace(HeldFile& file);
  // From now on the player is this file, at this place.
  void takeUp(HeldFile& file, const QString& root, const QString& path);
  void moveTo(const PlayerFile& place, HeldFile& file);
  WriteOutcome writeThrough(HeldFile& file, const QByteArray& wanted, const QByteArray& before);
  // What the player's file held, into the history.
  void keep(KeptWhen when, const QByteArray& bytes, const FileIdentity& file);

  Platform& platform_;
  QString root_;
  QString filePath_;
  Presence presence_ = Presence::kPresent;
  std::optional<FileIdentity> identity_;  // none when the file could not be opened
  std::unique_ptr<VolumeWatch> watch_;    // on its volume since identity_ was taken; none where the system gives none
  bool seenGone_ = false;                 // a look found it gone since identity_ was taken
  std::optional<QByteArray> lastBytes_;
  QList<PlayerFile> found_;
  QStringList otherPlayersTold_;
  PlayerHistory* history_ = nullptr;
  HistoryNotKept historyNotKept_;
};

}  // namespace ovaro
