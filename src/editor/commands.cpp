// "Ecrire ovaro" and "Sauvegarde ": the image goes to a file. A success text
// appears only once the whole write has landed; a failure is told in a
// message box and the status line keeps saying that nothing was saved.
// Frequencies typed into the FM boxes reach the image only through their
// validation: a write first says when some have not, so that no success text
// is shown over typed frequencies the file does not hold.
#include "settings_window.h"

#include "messages.h"

namespace ovaro {
namespace {

// What the player's file holds after a failed write, told after the failure.
QString leftOnPlayer(FileLeft left) {
  switch (left) {
    case FileLeft::kOldBytes: return text::kPlayerFileUnchanged;
    case FileLeft::kNewBytes: return text::kPlayerFileHasChanges;
    case FileLeft::kUnknown: return text::kPlayerFileUnknown;
  }
  return {};
}

}  // namespace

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
  // Whatever comes of it, the next "lire ovaro" reads the player's file.
  readingBackup_ = false;
  const WriteOutcome outcome =
      player_.write(image_.fileBytes(), [this](const QByteArray& onPlayer) { return askAboutChangedFile(onPlayer); });
  if (outcome.moved) showPlayerRoot(player_.root());
  if (outcome.merged && outcome.left == FileLeft::kNewBytes) {
    // The player holds its own file with the owner's changes put into it:
    // the window shows it, one step that undo takes back.
    const EditStep step(*this, EditStep::Kind::kLoad);
    showFileBytes(*player_.lastBytes());
  }
  const QString merged = outcome.merged ? text::kMergedIntoPlayer : QString();
  switch (outcome.kind) {
    case WriteOutcome::Kind::kWritten:
      statusLine->setText((outcome.moved ? text::writtenToPlayerAt(player_.root()) : text::kWrittenToPlayer) +
                          merged);
      lastFileStatus_ = statusLine->text();
      break;
    case WriteOutcome::Kind::kWrittenUnprotected:
      statusLine->setText(text::writtenButNotProtected(outcome.reason) + merged);
      lastFileStatus_ = statusLine->text();
      break;
    case WriteOutcome::Kind::kNotThePlayer:
      platform_.message(text::playerGone(player_.root(), player_.recognisable()));
      // Gone for the write: the window waits for it as when it sees it go.
      lookForPlayer();
      break;
    case WriteOutcome::Kind::kFailed:
      platform_.message(text::playerWriteFailed(player_.filePath(), outcome.reason) + leftOnPlayer(outcome.left));
      break;
    case WriteOutcome::Kind::kCancelled: break;
    case WriteOutcome::Kind::kReadInstead: loadControlsFromImage(); break;
  }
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
  readingBackup_ = true;
  loadControlsFromImage();
}

}  // namespace ovaro
