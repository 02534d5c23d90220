// "Ecrire ovaro" and "Sauvegarde ": the image goes to a file. A success text
// appears only once the whole write has landed; a failure is told in a
// message box and the status line keeps saying that nothing was saved.
#include "settings_window.h"

#include "messages.h"

namespace ovaro {

void SettingsWindow::writeToPlayer() {
  const PlayerWrite result = storage.writeToPlayer();
  if (result.ok) {
    statusLine->setText(text::kWrittenToPlayer);
    return;
  }
  QString message = text::playerWriteFailed(storage.playerFilePath, result.reason);
  switch (result.left) {
    case PlayerWrite::Left::kOldBytes:
      message += text::kPlayerFileUnchanged;
      break;
    case PlayerWrite::Left::kNewBytes:
      message += text::kPlayerFileHasChanges;
      break;
    case PlayerWrite::Left::kUnknown:
      message += text::kPlayerFileUnknown;
      break;
  }
  platform_.message(message);
}

void SettingsWindow::writeBackup() {
  const QString path = storage.backupPath();
  FileResult result = platform_.makeFolder(platform_.backupFolder());  // the user's data folder may be new
  if (result) result = storage.writeImage(path);
  if (!result) {
    platform_.message(text::backupFailed(path, result.reason));
    return;
  }
  statusLine->setText(text::kBackupWritten);
  setBackupAvailable(true);
}

void SettingsWindow::readBackup() {
  storage.nextReadPath = storage.backupPath();
  loadControlsFromImage();
}

}  // namespace ovaro
