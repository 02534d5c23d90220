#include "storage.h"

namespace ovaro {

bool Storage::readImage(const QString& path) {
  QByteArray bytes;
  // One byte more than accepted tells an over-long file without reading it whole.
  if (!platform_.readFile(path, kMaxReadBytes + 1, bytes)) return false;
  return image_.load(bytes);
}

FileResult Storage::writeImage(const QString& path) {
  return platform_.writeFile(path, image_.fileBytes());
}

FileResult Storage::writeToPlayer() {
  chemin_lecture = chemin_appareil;
  // A failure here shows up as a failed write if the file stays read-only.
  platform_.setAttributes(chemin_appareil, kHidden | kSystem);
  FileResult result = writeImage(chemin_appareil);
  if (result) {
    // Read through a fresh handle: a write is believed only once it reads back.
    QByteArray landed;
    const FileResult reread = platform_.readFile(chemin_appareil, kFileSize, landed);
    if (!reread)
      result = FileResult::failure(QStringLiteral("relecture impossible : ") + reread.reason);
    else if (landed != image_.fileBytes())
      result = FileResult::failure(QStringLiteral("le fichier relu ne correspond pas à ce qui a été écrit"));
  }
  platform_.setAttributes(chemin_appareil, kHidden | kSystem | kReadOnly);
  return result;
}

QString Storage::backupPath() const {
  return withTrailingSlash(platform_.programFolder()) + QStringLiteral("settings.dat");
}

}  // namespace ovaro
