#include "startup.h"

#include "editor/form1.h"
#include "image/fields.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ovaro {
namespace {

const QStringList kPresetNames = {
    QStringLiteral("normal"), QStringLiteral("jazz"),           QStringLiteral("pop"),
    QStringLiteral("rock"),   QStringLiteral("classique"),      QStringLiteral("extrème basses"),
    QStringLiteral("techno"), QStringLiteral("danse"),          QStringLiteral("live"),
    QStringLiteral("Reggae"), QStringLiteral("perso")};

void centre(Form1& form, Platform& platform) {
  // Outer sizes; the differences are halved with the remainder dropped, so a
  // window larger than the screen gets a negative offset.
  const QSize screen = platform.screenSize();
  const QSize window = form.frameGeometry().size();
  form.move((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2);
}

// A length that cannot be read (the file vanished since the scan) counts as 0.
qint64 lengthOf(Platform& platform, const QString& path) {
  const qint64 length = platform.fileLength(path);
  return length < 0 ? 0 : length;
}

}  // namespace

std::optional<PlayerFile> scanDrives(Platform& platform, const std::function<void(const QString&)>& showFolder) {
  std::optional<PlayerFile> deviceRoot;
  // Not reset from one volume to the next: a volume without the file leaves it as it was.
  PlayerFile lastFound;
  bool lastFoundIsRoot = false;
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

bool runStartup(Form1& form) {
  Platform& platform = form.platform();

  form.Label11->setPath(QString());                                         // 1
  centre(form, platform);                                                  // 2
  const std::optional<PlayerFile> found =                                  // 3
      scanDrives(platform, [&form](const QString& folder) { form.Label11->setPath(folder); });
  if (!found) {                                                            // 4
    platform.message(QStringLiteral("l'ovaro n'a pas été trouvé"));
    platform.quit();
    return false;
  }
  const QString root = withTrailingSlash(found->root.trimmed());           // 5
  const QString playerFile = root + found->fileName;
  const qint64 length = lengthOf(platform, playerFile);                    // 6
  if (length != kFileSize) platform.message(QStringLiteral("attention ") + QString::number(length));
  form.Label11->setPath(root);                                               // 7
  form.Combo1->addItems(kPresetNames);                                     // 8
  form.Combo1->setCurrentIndex(0);
  form.storage.chemin_appareil = playerFile;                               // 9
  if (lengthOf(platform, form.storage.chemin_appareil) != kFileSize) {
    platform.message(QStringLiteral("je ne reconnait pas l'ovaro"));
    form.enreg_ovaro->setEnabled(false);
  }
  form.storage.chemin_lecture = form.storage.chemin_appareil;              // 10
  form.fin_init();                                                         // 11
  form.loadStationDirectory();                                              // 12
  form.Command2->setEnabled(platform.settingsFiles(platform.backupFolder()).size() == 1);  // 13
  return true;
}

}  // namespace ovaro
