#include "storage.h"

#include "messages.h"

namespace ovaro {

bool Storage::readImage(const QString& path) {
  QByteArray bytes;
  // One byte more than accepted tells an over-long file without reading it whole.
  if (!platform_.readFile(path, kMaxReadBytes + 1, bytes)) return false;
  if (!image_.load(bytes)) return false;
  if (path == playerFilePath) lastPlayerBytes_ = bytes.left(kFileSize);
  return true;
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

std::optional<FileIdentity> Storage::identityAt(const QString& path) {
  FileResult failure;
  const std::unique_ptr<HeldFile> file = platform_.openFile(path, failure);
  if (!file) return std::nullopt;
  return file->identity();
}

void Storage::recordPlayer(const QString& root, const QString& filePath, bool atVolumeRoot) {
  playerRoot_ = root;
  playerFilePath = filePath;
  playerAtVolumeRoot_ = atVolumeRoot;
  playerIdentity_ = identityAt(filePath);
}

bool Storage::isPlayersFile(const FileIdentity& candidate, bool atVolumeRoot) const {
  if (!playerIdentity_ || candidate.mountedOver) return false;
  if (sameFile(candidate, *playerIdentity_)) return true;
  // Plugged in again, at the same place or at another: the same volume by
  // its serial, and the file where the player keeps it. Without a serial a
  // volume mounted again cannot be told from another one.
  return playerIdentity_->serial && candidate.serial == playerIdentity_->serial && playerAtVolumeRoot_ &&
         atVolumeRoot;
}

PlayerSearch Storage::lookForPlayer() {
  PlayerSearch search;
  if (!playerIdentity_) return search;
  // Where it was: the same file, or the player mounted again at the same place.
  if (const std::optional<FileIdentity> here = identityAt(playerFilePath);
      here && isPlayersFile(*here, playerAtVolumeRoot_)) {
    playerIdentity_ = here;
    search.found = true;
    return search;
  }
  if (!playerIdentity_->serial || !playerAtVolumeRoot_) return search;
  // Elsewhere: at the root of a volume, as the drive scan looks for it.
  for (const Volume& volume : platform_.volumes()) {
    const QStringList files = platform_.settingsFiles(volume.root);
    if (files.size() != 1) continue;
    const std::optional<FileIdentity> there = identityAt(files.first());
    if (!there || !there->serial || there->mountedOver) continue;
    if (isPlayersFile(*there, true)) {
      const bool readingPlayer = nextReadPath == playerFilePath;
      playerRoot_ = withTrailingSlash(volume.root);
      playerFilePath = files.first();
      if (readingPlayer) nextReadPath = playerFilePath;
      playerIdentity_ = there;
      search.found = true;
      search.moved = true;
      return search;
    }
    search.otherPlayers << withTrailingSlash(volume.root);
  }
  return search;
}

PlayerWrite Storage::writeToPlayer(const ChangedFileQuestion& changed) {
  nextReadPath = playerFilePath;
  PlayerWrite gone;
  gone.reason = text::kPlayerUnplugged;
  gone.left = PlayerWrite::Left::kOldBytes;
  gone.playerGone = true;

  FileResult opened;
  const std::unique_ptr<HeldFile> file = platform_.openFile(playerFilePath, opened);
  // Once the player is unplugged its mount point is a folder of another disk,
  // or another disk is mounted there, maybe with a settings.dat of its own.
  if (!file)
    return platform_.fileLength(playerFilePath) < 0 ? gone
                                                    : PlayerWrite{false, opened.reason, PlayerWrite::Left::kOldBytes};
  if (!isPlayersFile(file->identity(), playerAtVolumeRoot_)) return gone;
  playerIdentity_ = file->identity();

  // Every step goes through this one file; a write is believed only once it reads back.
  const QByteArray wanted = image_.fileBytes();
  auto readBack = [&](QByteArray& bytes) { return file->read(kFileSize, bytes); };
  QByteArray before;
  if (const FileResult read = readBack(before); !read) return {false, read.reason, PlayerWrite::Left::kOldBytes};
  if (changed && lastPlayerBytes_ && before != *lastPlayerBytes_ && before != wanted) {
    PlayerWrite stopped{false, {}, PlayerWrite::Left::kOldBytes};
    switch (changed(before)) {
      case ChangedFileAnswer::kWrite: break;
      case ChangedFileAnswer::kRead: stopped.readInstead = true; [[fallthrough]];
      case ChangedFileAnswer::kCancel: stopped.cancelled = true; return stopped;
    }
  }

  // A failure here shows up as a failed write if the file stays read-only.
  (void)file->setAttributes(kHidden | kSystem);
  const FileResult written = file->write(wanted);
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
      (void)file->write(before);
      if (!readBack(landed)) landed.clear();
    }
    outcome.left = reread && landed == before   ? PlayerWrite::Left::kOldBytes
                   : reread && landed == wanted ? PlayerWrite::Left::kNewBytes
                                                : PlayerWrite::Left::kUnknown;
  }
  if (outcome.left == PlayerWrite::Left::kNewBytes) lastPlayerBytes_ = wanted;
  if (outcome.left == PlayerWrite::Left::kOldBytes) lastPlayerBytes_ = before;
  const FileResult protectedAgain = file->setAttributes(kHidden | kSystem | kReadOnly);
  if (outcome.ok && !protectedAgain) {
    outcome.unprotected = true;
    outcome.reason = protectedAgain.reason;
  }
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
