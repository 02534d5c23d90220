#include "storage.h"

namespace ovaro {

bool Storage::readImage(const QString& path) {
  QByteArray bytes;
  // One byte more than accepted tells an over-long file without reading it whole.
  if (!platform_.readFile(path, kMaxReadBytes + 1, bytes)) return false;
  return image_.load(bytes);
}

FileResult Storage::writeImage(const QString& path) {
  QByteArray bytes = image_.fileBytes();
  // An existing file keeps its bytes beyond ours, as far as a read takes
  // them back (to offset 799): every backup written can be read again, and
  // an old file of any size costs no more memory than that. A link, a FIFO
  // or a device fails this read and is left alone.
  if (platform_.fileLength(path) >= 0) {
    QByteArray old;
    if (const FileResult read = platform_.readFile(path, kMaxReadBytes, old); !read) return read;
    bytes += old.mid(kFileSize);
  }
  return platform_.replaceFile(path, bytes);
}

QString Storage::backupPath() const {
  // The one settings.dat already there, whatever the case of its name (a
  // copy from the player's FAT drive is SETTINGS.DAT): the file whose
  // presence enables "Lire sauvegarde" is the one read, and the one a new
  // backup replaces, so that no second file appears beside it.
  const QString folder = withTrailingSlash(platform_.backupFolder());
  const QStringList there = platform_.settingsFiles(folder);
  return there.size() == 1 ? there.first() : folder + QStringLiteral("settings.dat");
}

}  // namespace ovaro
