// Moving the settings image between memory and files, and knowing the
// player's file again.
#pragma once

#include "platform/platform.h"
#include "settings_image.h"

#include <QString>

#include <functional>
#include <optional>

namespace ovaro {

// What a write to the player did, and what the player's file holds after it.
struct PlayerWrite {
  enum class Left {
    kNewBytes,  // the image, read back from the player
    kOldBytes,  // what the file held before the write, read back
    kUnknown,   // neither could be read back
  };
  bool ok = false;  // the whole write landed and reads back
  QString reason;   // why not
  Left left = Left::kUnknown;
  bool playerGone = false;   // the player's file is not there (unplugged, another disk): nothing was tried
  bool unprotected = false;  // written, but hidden, system and read-only could not be set again
  bool cancelled = false;    // the file on the player had changed, and the user chose not to write over it
  bool readInstead = false;  // ... and chose to read it instead
};

// What to do with a player's file that is no longer what the program last
// read or wrote there (the player saved its own settings, another program
// wrote it).
enum class ChangedFileAnswer { kWrite, kRead, kCancel };
using ChangedFileQuestion = std::function<ChangedFileAnswer(const QByteArray& onPlayer)>;

// Where the player is, looked for again once the volumes changed.
struct PlayerSearch {
  bool found = false;        // the player's file is there, where it was or where it now is
  bool moved = false;        // ... at another place than before (playerRoot() says where)
  QStringList otherPlayers;  // roots of volumes holding the file of another player (another serial)
};

// The four storage operations, the two paths that say where the player's
// file is and which file the next load reads, and what tells the player's
// file from any other. None of them shows anything: the callers turn their
// results into messages and status texts.
class Storage {
 public:
  Storage(Platform& platform, SettingsImage& image) : platform_(platform), image_(image) {}

  QString playerFilePath;  // settings.dat on the player
  QString nextReadPath;    // the file the next load reads

  // Start-up: the player's file, in root (a volume's root, or a folder the
  // user named: atVolumeRoot says which), opened once to know it again.
  void recordPlayer(const QString& root, const QString& filePath, bool atVolumeRoot);
  const QString& playerRoot() const { return playerRoot_; }
  // The first 621 bytes of the player's file as the program last read or
  // wrote them there; none before the first read.
  const std::optional<QByteArray>& lastPlayerBytes() const { return lastPlayerBytes_; }

  // Whether a file is the player's. The very file found at start-up is,
  // while its volume stays mounted. Once the player is plugged in again its
  // files have other numbers: then the file at the root of a volume with the
  // player's serial is, if the player's file was at a volume's root too. A
  // file with something mounted over it never is, nor is any file when the
  // player's could not be opened at start-up.
  bool isPlayersFile(const FileIdentity& candidate, bool atVolumeRoot) const;

  // Looks for the player again: where it was, then (a player with a serial,
  // found at a volume's root) at the root of every volume, following it there.
  PlayerSearch lookForPlayer();

  // Reads at most 800 bytes into cells 0..n-1. Fails (missing file, not a
  // regular file, read error, longer than 800 bytes) leaving every cell as it was.
  bool readImage(const QString& path);
  // The backup: a file of cells 0..620 followed by what an existing file
  // held at offsets 621..799 (no more: a longer file could not be read
  // back, and only that much of an old file is read). It replaces the old file whole (Platform::
  // replaceFile), so that a failure leaves the old backup as it was.
  FileResult writeImage(const QString& path);
  // Points nextReadPath back at the player's file, and opens it. When the
  // file there is not the player's (unplugged, another disk in its place, a
  // file mounted over it), stops there. When it no longer holds what the
  // program last read or wrote there, asks changed (when given) whether to
  // write over it. Otherwise, through that one open file: lifts its read-only
  // attribute, writes, checks what landed by reading it back, and gives the
  // file hidden, system and read-only again, also when the write failed. A
  // write that failed part-way is undone by writing back the bytes the file
  // held before.
  PlayerWrite writeToPlayer(const ChangedFileQuestion& changed = {});
  // The backup copy: settings.dat beside the program (or, installed, in the
  // user's data folder); when that folder holds one file of that name in
  // another case (SETTINGS.DAT), that file.
  QString backupPath() const;

 private:
  std::optional<FileIdentity> identityAt(const QString& path);

  Platform& platform_;
  SettingsImage& image_;
  QString playerRoot_;
  bool playerAtVolumeRoot_ = false;
  std::optional<FileIdentity> playerIdentity_;  // none when the file could not be opened at start-up
  std::optional<QByteArray> lastPlayerBytes_;
};

}  // namespace ovaro
