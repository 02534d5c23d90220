#include "startup.h"

#include "editor/settings_window.h"
#include "image/fields.h"
#include "messages.h"
#include "platform/platform.h"
#include "player/player_search.h"

namespace ovaro {
namespace {

void centre(SettingsWindow& window, Platform& platform) {
  // In the part of the screen that panels leave free, with outer sizes; the
  // differences are halved with the remainder dropped. A window too large
  // for that area is first made to fit it, and scrolls.
  const QRect area = platform.screenArea();
  window.fitInto(area);
  const QSize outer = window.frameGeometry().size();
  window.move(area.x() + (area.width() - outer.width()) / 2,
              area.y() + qMax(0, (area.height() - outer.height()) / 2));
}

// A length that cannot be read (the file vanished since the scan) counts as 0.
qint64 lengthOf(Platform& platform, const QString& path) {
  const qint64 length = platform.fileLength(path);
  return length < 0 ? 0 : length;
}

}  // namespace

bool runStartup(SettingsWindow& window, const std::optional<QString>& playerFolder) {
  Platform& platform = window.platform();
  // The numbers are the steps of the start-up sequence, in their order: each
  // step may show a message, and what the later ones do depends on it.

  window.showPlayerRoot(QString());  // 1
  centre(window, platform);          // 2
  // The last volume whose root holds the file, unless the owner chose
  // another one of those found in an earlier run.
  QList<PlayerFile> onVolumes;
  const std::optional<PlayerFile> found =  // 3
      playerFolder ? playerInFolder(platform, *playerFolder)
                   : findPlayer(
                         platform, [&window](const QString& folder) { window.showPlayerRoot(folder); }, &onVolumes);
  if (!found) {  // 4
    platform.message(text::kPlayerNotFound);
    platform.quit();
    return false;
  }
  const QString root = withTrailingSlash(found->root.trimmed());  // 5
  const QString playerFile = root + found->fileName;
  const qint64 length = lengthOf(platform, playerFile);  // 6
  if (length != kFileSize) platform.message(text::wrongLength(length));
  window.showPlayerRoot(root);  // 7
  window.fillPresetList();      // 8
  // Measured again: the message box above waits for the user, and the file may change meanwhile.
  const PlayerFile player{root, found->fileName, found->label, found->volume};
  window.attachPlayer(player, onVolumes, lengthOf(platform, playerFile) == kFileSize);     // 9, 10
  window.loadControlsFromImage();                                                          // 11
  window.loadStationDirectory();                                                           // 12
  window.setBackupAvailable(platform.settingsFiles(platform.backupFolder()).size() == 1);  // 13
  window.followPlayer();
  return true;
}

}  // namespace ovaro
