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
  // An existing file keeps its bytes beyond ours; a link, a FIFO or a device
  // fails this read and is left alone.
  if (const qint64 length = platform_.fileLength(path); length >= 0) {
    QByteArray old;
    if (const FileResult read = platform_.readFile(path, length, old); !read) return read;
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
  (void)platform_.setAttributes(path, kHidden | kSystem);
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
      // Part of the write landed: put the old bytes back; the read-back tells what the player holds.
      (void)platform_.writeFile(path, before);
      if (!readBack(landed)) landed.clear();
    }
    outcome.left = reread && landed == before   ? PlayerWrite::Left::kOldBytes
                   : reread && landed == wanted ? PlayerWrite::Left::kNewBytes
                                                : PlayerWrite::Left::kUnknown;
  }
  // Back to the attributes the player keeps; the message is about the bytes alone.
  (void)platform_.setAttributes(path, kHidden | kSystem | kReadOnly);
  return outcome;
}

QString Storage::backupPath() const {
  return withTrailingSlash(platform_.backupFolder()) + QStringLiteral("settings.dat");
}

}  // namespace ovaro
