// "Ecrire ovaro" and "Sauvegarde ": the image goes to a file. A success text
// appears only once the whole write has landed; a failure is told in a
// message box and the status line keeps saying that nothing was saved.
#include "form1.h"

namespace ovaro {

void Form1::writeToPlayer() {
  const PlayerWrite result = storage.writeToPlayer();
  if (result.ok) {
    Label10->setText(kWrittenToPlayer);
    return;
  }
  QString text = QStringLiteral("L'écriture sur l'ovaro a échoué (%1) : %2.").arg(storage.chemin_appareil, result.reason);
  switch (result.left) {
    case PlayerWrite::Left::kOldBytes:
      text += QStringLiteral(" Le fichier de l'ovaro n'a pas été modifié.");
      break;
    case PlayerWrite::Left::kNewBytes:
      text += QStringLiteral(" Relu sur l'ovaro, le fichier contient pourtant vos modifications.");
      break;
    case PlayerWrite::Left::kUnknown:
      text += QStringLiteral(" Le fichier de l'ovaro n'a pas pu être relu : il est peut-être incomplet. "
                             "Réessayez « Ecrire ovaro », et gardez vos réglages avec « Sauvegarde ».");
      break;
  }
  platform_.message(text);
}

void Form1::writeBackup() {
  const QString path = storage.backupPath();
  FileResult result = platform_.makeFolder(platform_.backupFolder());  // the user's data folder may be new
  if (result) result = storage.writeImage(path);
  if (!result) {
    platform_.message(QStringLiteral("La sauvegarde a échoué (%1) : %2.").arg(path, result.reason));
    return;
  }
  Label10->setText(kBackupWritten);
  Command2->setEnabled(true);
}

void Form1::readBackup() {
  storage.chemin_lecture = storage.backupPath();
  fin_init();
}

}  // namespace ovaro
