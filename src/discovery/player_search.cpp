#include "player_search.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ovaro {

std::optional<PlayerFile> scanDrives(Platform& platform, const std::function<void(const QString&)>& showFolder) {
  std::optional<PlayerFile> deviceRoot;
  // Not reset from one volume to the next: a volume without the file leaves it as it was.
  PlayerFile lastFound;
  bool lastFoundIsRoot = false;
  // Events are served around each volume, so that the window keeps being drawn while a slow one answers.
  for (const Volume& volume : platform.volumes()) {
    const QStringList files = platform.settingsFiles(volume.currentFolder);
    QCoreApplication::processEvents();
    if (files.size() == 1) {
      lastFound = {withTrailingSlash(volume.currentFolder), QFileInfo(files.first()).fileName()};
      lastFoundIsRoot = lastFound.root == withTrailingSlash(volume.root);
      if (showFolder) showFolder(lastFound.root);
    }
    if (lastFoundIsRoot) deviceRoot = lastFound;
    QCoreApplication::processEvents();
  }
  return deviceRoot;
}

std::optional<PlayerFile> playerInFolder(Platform& platform, const QString& folder) {
  if (folder.isEmpty()) return std::nullopt;  // an empty name names no folder, not the current one
  const QStringList files = platform.settingsFiles(folder);
  if (files.size() != 1) return std::nullopt;
  return PlayerFile{withTrailingSlash(folder), QFileInfo(files.first()).fileName()};
}

bool isVolumeRoot(Platform& platform, const QString& folder) {
  for (const Volume& volume : platform.volumes())
    if (QString::compare(volume.root, folder, kPathCase) == 0) return true;
  return false;
}

}  // namespace ovaro
