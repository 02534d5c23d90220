// Moving the settings image between memory and files: the reads, and the
// backup copy beside the program. The player's own file is the player's
// business (src/player/player.h).
#pragma once

#include "platform/platform.h"
#include "settings_image.h"

#include <QString>

namespace ovaro {

// None of these shows anything: the callers turn their results into
// messages and status texts.
class Storage {
 public:
  Storage(Platform& platform, SettingsImage& image) : platform_(platform), image_(image) {}

  // Reads at most 800 bytes into cells 0..n-1. Fails (missing file, not a
  // regular file, read error, longer than 800 bytes) leaving every cell as it was.
  bool readImage(const QString& path);
  // The backup: a file of cells 0..620 followed by what an existing file
  // held at offsets 621..799 (no more: a longer file could not be read
  // back, and only that much of an old file is read). It replaces the old file whole (Platform::
  // replaceFile), so that a failure leaves the old backup as it was.
  FileResult writeImage(const QString& path);
  // The backup copy: settings.dat beside the program (or, installed, in the
  // user's data folder); when that folder holds one file of that name in
  // another case (SETTINGS.DAT), that file.
  QString backupPath() const;

 private:
  Platform& platform_;
  SettingsImage& image_;
};

}  // namespace ovaro
