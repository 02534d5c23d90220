#include "player_search.h"

#include "recognition.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ovaro {
namespace {

const QString kChosenPlayerKey = QStringLiteral("player/chosen");

// The volume a settings file is on, as its open file tells.
std::optional<VolumeIdentity> volumeOf(Platform& platform, const QString& path) {
  FileResult failure;
  const std::unique_ptr<HeldFile> file = platform.openFile(path, failure);
  if (!file) return std::nullopt;
  return file->identity().volume;
}

}  // namespace

std::optional<PlayerFile> scanDrives(Platform& platform, const std::function<void(const QString&)>& showFolder,
                                     QList<PlayerFile>* found) {
  std::optional<PlayerFile> deviceRoot;
  // Not reset from one volume to the next: a volume without the file leaves it as it was.
  PlayerFile lastFound;
  bool lastFoundIsRoot = false;
  // Events are served twice for each volume, once its files are listed and
  // once it is judged, so that the window keeps being drawn (and a splash
  // or a message box stays painted) however long a slow volume takes.
  for (const Volume& volume : platform.volumes()) {
    const QStringList files = platform.settingsFiles(volume.currentFolder);
    QCoreApplication::processEvents();
    if (files.size() == 1) {
      lastFound = {withTrailingSlash(volume.currentFolder), QFileInfo(files.first()).fileName(), volume.label, {}};
      lastFoundIsRoot = lastFound.root == withTrailingSlash(volume.root);
      if (showFolder) showFolder(lastFound.root);
      if (found && lastFoundIsRoot) {
        lastFound.volume = volumeOf(platform, files.first());
        found->append(lastFound);
      }
    }
    if (lastFoundIsRoot) deviceRoot = lastFound;
    QCoreApplication::processEvents();
  }
  return deviceRoot;
}

QList<PlayerFile> playersOnVolumes(Platform& platform) {
  QList<PlayerFile> found;
  for (const Volume& volume : platform.volumes()) {
    const QString root = withTrailingSlash(volume.root);
    const QStringList files = platform.settingsFiles(root);
    if (files.size() == 1)
      found.append({root, QFileInfo(files.first()).fileName(), volume.label, volumeOf(platform, files.first())});
  }
  return found;
}

std::optional<PlayerFile> findPlayer(Platform& platform, const std::function<void(const QString&)>& showFolder,
                                     QList<PlayerFile>* found) {
  QList<PlayerFile> players;
  const std::optional<PlayerFile> pick = scanDrives(platform, showFolder, &players);
  if (found) *found = players;
  if (players.size() < 2) return pick;
  const QString chosen = platform.preference(kChosenPlayerKey);
  if (chosen.isEmpty()) return pick;
  for (const PlayerFile& player : players)
    if (player.volume && volumeKey(*player.volume) == chosen) return player;
  return pick;
}

void rememberChosenPlayer(Platform& platform, const VolumeIdentity& volume) {
  platform.setPreference(kChosenPlayerKey, volumeKey(volume));
}

std::optional<PlayerFile> playerInFolder(Platform& platform, const QString& folder) {
  if (folder.isEmpty()) return std::nullopt;  // an empty name names no folder, not the current one
  const QStringList files = platform.settingsFiles(folder);
  if (files.size() != 1) return std::nullopt;
  return PlayerFile{withTrailingSlash(folder), QFileInfo(files.first()).fileName(), {}, {}};
}

}  // namespace ovaro
