// Moving the settings image between memory and files.
#pragma once

#include "platform/platform.h"
#include "settings_image.h"

#include <QString>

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
  bool playerGone = false;  // the volume found at start-up is no longer there: nothing was tried
};

// The four storage operations and the two paths that say where the player's
// file is and which file the next load reads. None of them shows anything:
// the callers turn their results into messages and status texts.
class Storage {
 public:
  Storage(Platform& platform, SettingsImage& image) : platform_(platform), image_(image) {}

  QString playerFilePath;  // settings.dat on the player; set once by start-up
  QString nextReadPath;    // the file the next load reads

  // Start-up notes which volume the player's file is on (its root); a write
  // to the player goes ahead only while that same volume is mounted there.
  void recordPlayerVolume(const QString& root);
  const QString& playerRoot() const { return playerRoot_; }

  // Reads at most 800 bytes into cells 0..n-1. Fails (missing file, not a
  // regular file, read error, longer than 800 bytes) leaving every cell as it was.
  bool readImage(const QString& path);
  // The backup: a file of cells 0..620 followed by what an existing file
  // held at offsets 621..799 (no more: a longer file could not be read
  // back, and only that much of an old file is read). It replaces the old file whole (Platform::
  // replaceFile), so that a failure leaves the old backup as it was.
  FileResult writeImage(const QString& path);
  // Points nextReadPath back at the player's file; when the volume found
  // at start-up is gone (unplugged, or another disk in its place), stops
  // there. Otherwise lifts its read-only
  // attribute, writes (never creating the file: a player that is gone must
  // not turn into a file on another disk), checks what landed by reading it
  // back, and gives the file hidden, system and read-only again, also when
  // the write failed. A write that failed part-way is undone by writing back
  // the bytes the file held before.
  PlayerWrite writeToPlayer();
  // The backup copy: settings.dat beside the program (or, installed, in the
  // user's data folder); when that folder holds one file of that name in
  // another case (SETTINGS.DAT), that file.
  QString backupPath() const;

 private:
  Platform& platform_;
  SettingsImage& image_;
  QString playerRoot_;
  QString playerVolume_;  // Platform::volumeIdentity of playerRoot_ at start-up
};

}  // namespace ovaro
