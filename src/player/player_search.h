// Finding the player: the drive scan, the owner's own choice among several
// players, and the folder the user named. Only QtCore and the platform's
// interface: the window's start-up and the command line's --print look for
// the player the same way.
#pragma once

#include "platform/platform.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ovaro {

// A settings file found at a volume's root, or in the folder the user named:
// the root (ending with "/"), the name settings.dat has there (a FAT volume
// may show SETTINGS.DAT), the volume's label where the system tells it, and
// what its volume tells of itself (none when the file could not be opened).
struct PlayerFile {
  QString root;
  QString fileName;
  QString label;
  std::optional<VolumeIdentity> volume;
  QString path() const { return root + fileName; }
};

// The drive scan: walks the drive list in its order and keeps the last
// volume whose current folder is its root and holds exactly one settings.dat.
// A volume that cannot be examined yields nothing. showFolder receives each
// folder where the file was found, as the scan goes; found, when given,
// every volume root that holds one, in the list's order.
std::optional<PlayerFile> scanDrives(Platform& platform, const std::function<void(const QString&)>& showFolder,
                                     QList<PlayerFile>* found = nullptr);

// Every volume root that holds exactly one settings.dat, in the drive list's
// order, without serving events: the players (or copies) plugged in now.
QList<PlayerFile> playersOnVolumes(Platform& platform);

// The player start-up takes: the drive scan's, unless the owner chose
// another one of those found (rememberChosenPlayer) and it is among them.
// found, when given, receives every player found, as scanDrives gives them.
std::optional<PlayerFile> findPlayer(Platform& platform, const std::function<void(const QString&)>& showFolder,
                                     QList<PlayerFile>* found = nullptr);
// Remembers the player the owner chose among several, by its volume, for the
// next start; a volume without a serial cannot be told again and is not kept.
void rememberChosenPlayer(Platform& platform, const VolumeIdentity& volume);

// The player in a folder the user named, in place of the drive scan: found
// when the folder holds exactly one settings.dat, counted as the scan counts.
std::optional<PlayerFile> playerInFolder(Platform& platform, const QString& folder);

}  // namespace ovaro
