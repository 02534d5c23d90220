// Finding the player: the drive scan, and the folder the user named.
// Only QtCore and the platform's interface: the window's start-up and the
// command line's --print look for the player the same way.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace ovaro {

class Platform;

// What the drive scan found: the root of the player's volume (ending with "/")
// and the name settings.dat has there (a FAT volume may show SETTINGS.DAT).
struct PlayerFile {
  QString root;
  QString fileName;
};

// The drive scan: walks the drive list in its order and keeps the last
// volume whose current folder is its root and holds exactly one settings.dat.
// A volume that cannot be examined yields nothing. showFolder receives each
// folder where the file was found, as the scan goes.
std::optional<PlayerFile> scanDrives(Platform& platform, const std::function<void(const QString&)>& showFolder);

// The player in a folder the user named, in place of the drive scan: found
// when the folder holds exactly one settings.dat, counted as the scan counts.
std::optional<PlayerFile> playerInFolder(Platform& platform, const QString& folder);

// Whether folder is the root of a volume of the drive list.
bool isVolumeRoot(Platform& platform, const QString& folder);

}  // namespace ovaro
