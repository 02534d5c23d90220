// "Ecrire ovaro" and "Sauvegarde ": the image goes to a file. A success text
// appears only once the whole write has landed; a failure is told in a
// message box and the status line keeps saying that nothing was saved.
// Frequencies typed into the FM boxes reach the image only through their
// validation: a write first says when some have not, so that no success text
// is shown over typed frequencies the file does not hold.
#include "settings_window.h"

#include "messages.h"

namespace ovaro {

bool SettingsWindow::settleFrequencies(text::Destination to) {
  // Asked again after a validation that left boxes apart from the image
  // (a frequency refused, or a box it could not read).
  for (;;) {
    const QStringList rows = unvalidatedFmRows();
    if (rows.isEmpty()) return true;
    switch (platform_.ask(text::unvalidatedFrequencies(rows, to), text::unvalidatedAnswers(rows.size(), to))) {
      case 0: validateFrequencies(); break;
      case 1: return true;
      default: return false;
    }
  }
}

void SettingsWindow::writeToPlayer() {
  if (!settleFrequencies(text::Destination::kPlayer)) return;
  const PlayerWrite result =
      storage_.writeToPlayer([this](const QByteArray& onPlayer) { return askAboutChangedFile(onPlayer); });
  if (result.ok) {
    statusLine->setText(result.unprotected ? text::writtenButNotProtected(result.reason) : text::kWrittenToPlayer);
    return;
  }
  if (result.readInstead) {
    loadControlsFromImage();
    return;
  }
  if (result.cancelled) return;
  if (result.playerGone) {
    platform_.message(text::playerGone(storage_.playerRoot()));
    // Gone for the write: the window waits for it as when it sees it go.
    lookForPlayer();
    return;
  }
  QString message = text::playerWriteFailed(storage_.playerFilePath, result.reason);
  switch (result.left) {
    case PlayerWrite::Left::kOldBytes: message += text::kPlayerFileUnchanged; break;
    case PlayerWrite::Left::kNewBytes: message += text::kPlayerFileHasChanges; break;
    case PlayerWrite::Left::kUnknown: message += text::kPlayerFileUnknown; break;
  }
  platform_.message(message);
}

void SettingsWindow::writeBackup() {
  if (!settleFrequencies(text::Destination::kBackup)) return;
  const QString path = storage_.backupPath();
  FileResult result = platform_.makeFolder(platform_.backupFolder());  // the user's data folder may be new
  if (result) result = storage_.writeImage(path);
  if (!result) {
    platform_.message(text::backupFailed(path, result.reason));
    return;
  }
  statusLine->setText(text::kBackupWritten);
  setBackupAvailable(true);
}

void SettingsWindow::readBackup() {
  storage_.nextReadPath = storage_.backupPath();
  loadControlsFromImage();
}

}  // namespace ovaro
