#include "storage.h"

#include "messages.h"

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

void Storage::recordPlayerVolume(const QString& root) {
  playerRoot_ = root;
  playerVolume_ = platform_.volumeIdentity(root);
}

PlayerWrite Storage::writeToPlayer() {
  nextReadPath = playerFilePath;
  const QString& path = playerFilePath;
  // Once the player is unplugged its mount point is a folder of another disk,
  // or another disk is mounted there, maybe with a settings.dat of its own.
  if (playerVolume_.isEmpty() || platform_.volumeIdentity(playerRoot_) != playerVolume_) {
    PlayerWrite gone;
    gone.reason = text::kPlayerUnplugged;
    gone.left = PlayerWrite::Left::kOldBytes;
    gone.playerGone = true;
    return gone;
  }
  const QByteArray wanted = image_.fileBytes();
  // Each read goes through a fresh handle: a write is believed only once it reads back.
  auto readBack = [&](QByteArray& bytes) { return platform_.readFile(path, kFileSize, bytes); };

  QByteArray before;
  if (const FileResult read = readBack(before); !read) return {false, read.reason, PlayerWrite::Left::kOldBytes};

  // A failure here shows up as a failed write if the file stays read-only.
  platform_.setAttributes(path, kHidden | kSystem);
  const FileResult written = platform_.writeFile(path, wanted);
  QByteArray landed;
  const FileResult reread = readBack(landed);
  PlayerWrite outcome;
  if (written && reread && landed == wanted) {
    outcome = {true, {}, PlayerWrite::Left::kNewBytes};
  } else {
    outcome.reason = !written  ? written.reason
                     : !reread ? text::readBackFailed(reread.reason)
                               : text::kReadBackDiffers;
    if (reread && landed != before && landed != wanted) {
      // Part of the write landed: put the old bytes back.
      platform_.writeFile(path, before);
      if (!readBack(landed)) landed.clear();
    }
    outcome.left = reread && landed == before   ? PlayerWrite::Left::kOldBytes
                   : reread && landed == wanted ? PlayerWrite::Left::kNewBytes
                                                : PlayerWrite::Left::kUnknown;
  }
  platform_.setAttributes(path, kHidden | kSystem | kReadOnly);
  return outcome;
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
