#include "player.h"

#include "image/fields.h"
#include "messages.h"

namespace ovaro {

void Player::record(const PlayerFile& found, const QList<PlayerFile>& onVolumes) {
  root_ = found.root;
  filePath_ = found.path();
  identity_.reset();
  watch_.reset();
  seenGone_ = false;
  lastBytes_.reset();
  otherPlayersTold_.clear();
  found_ = onVolumes;
  Opened opened = open(filePath_);
  if (opened.file) takeUp(*opened.file, root_, filePath_);
  presence_ = identity_ ? Presence::kPresent : Presence::kAway;
}

bool Player::recognisable() const { return identity_ && hasSerial(identity_->volume) && identity_->atVolumeRoot; }

Continuity Player::continuity() const {
  if (seenGone_) return Continuity::kBroken;
  if (!watch_) return Continuity::kUnwatched;
  return watch_->unmounted() ? Continuity::kBroken : Continuity::kWatched;
}

Recognition Player::recognise(const FileIdentity& candidate) const {
  // Nothing is the player's when its file could not be opened to know it.
  if (!identity_) return Recognition::kNotThePlayer;
  return ovaro::recognise(*identity_, continuity(), candidate);
}

Player::Opened Player::open(const QString& path) {
  FileResult failure;
  Opened opened{platform_.openFile(path, failure), {}};
  // A file that is there but cannot be opened (no access, a read error) is
  // not the same as no file: the caller says why.
  if (!opened.file && platform_.fileLength(path) >= 0) opened.failure = failure.reason;
  return opened;
}

void Player::takeUp(HeldFile& file, const QString& root, const QString& path) {
  root_ = root;
  filePath_ = path;
  identity_ = file.identity();
  watch_ = file.watchVolume();
  seenGone_ = false;
  presence_ = Presence::kPresent;
}

void Player::moveTo(const PlayerFile& place, HeldFile& file) { takeUp(file, place.root, place.path()); }

PlayerLook Player::look() {
  PlayerLook look;
  const bool wasPresent = presence_ == Presence::kPresent;
  found_ = playersOnVolumes(platform_);
  // Where it was.
  Opened here = open(filePath_);
  const Recognition atItsPlace = here.file ? recognise(here.file->identity()) : Recognition::kNotThePlayer;
  QStringList others;
  if (atItsPlace == Recognition::kPlayer) {
    takeUp(*here.file, root_, filePath_);
  } else {
    // Gone from its place: without a watch, the mount's numbers prove nothing from now on.
    if (!watch_) seenGone_ = true;
    if (atItsPlace == Recognition::kOtherPlayer) others << root_;
    // Elsewhere, at the root of a volume, as the drive scan looks for it,
    // for a player that can be told again.
    for (const PlayerFile& place : found_) {
      if (place.path() == filePath_ || !recognisable()) continue;
      Opened there = open(place.path());
      if (!there.file) continue;
      const Recognition recognition = recognise(there.file->identity());
      if (recognition == Recognition::kPlayer) {
        moveTo(place, *there.file);
        look.moved = true;
        others.clear();
        break;
      }
      if (recognition == Recognition::kOtherPlayer) others << place.root;
    }
    if (!look.moved) presence_ = atItsPlace == Recognition::kCannotTell ? Presence::kCannotTell : Presence::kAway;
  }
  look.presence = presence_;
  look.back = presence_ == Presence::kPresent && !wasPresent;
  // Another player plugged in is told once, and never taken for this one.
  for (const QString& root : others)
    if (!otherPlayersTold_.contains(root)) look.newOtherPlayers << root;
  otherPlayersTold_ = others;
  return look;
}

Player::Opened Player::locate(bool& moved) {
  moved = false;
  Opened here = open(filePath_);
  if (here.file && recognise(here.file->identity()) == Recognition::kPlayer) {
    takeUp(*here.file, root_, filePath_);
    return here;
  }
  if (!here.file && !here.failure.isEmpty()) return here;
  // Moved before the window heard of it: looked for as a look does.
  if (recognisable()) {
    for (const PlayerFile& place : playersOnVolumes(platform_)) {
      if (place.path() == filePath_) continue;
      Opened there = open(place.path());
      if (there.file && recognise(there.file->identity()) == Recognition::kPlayer) {
        moveTo(place, *there.file);
        moved = true;
        return there;
      }
    }
  }
  return {};
}

PlayerRead Player::read(QByteArray& bytes) {
  bool moved = false;
  Opened opened = locate(moved);
  // What is at the player's place when the player is nowhere else: the owner
  // asked to read it, and sees what it holds.
  if (!opened.file && opened.failure.isEmpty()) opened = open(filePath_);
  if (!opened.file) {
    if (!opened.failure.isEmpty()) return {PlayerRead::Kind::kFailed, opened.failure};
    presence_ = Presence::kAway;
    if (!watch_) seenGone_ = true;
    return {PlayerRead::Kind::kNotPlugged, {}};
  }
  if (const FileResult read = opened.file->read(kMaxReadBytes + 1, bytes); !read)
    return {PlayerRead::Kind::kFailed, read.reason};
  takeUp(*opened.file, root_, filePath_);
  otherPlayersTold_.clear();
  if (bytes.size() <= kMaxReadBytes) {
    lastBytes_ = bytes.left(kFileSize);
    keep(KeptWhen::kFirstRead, bytes, opened.file->identity());
  }
  return {PlayerRead::Kind::kRead, {}};
}

bool Player::stillAtItsPlace(HeldFile& file) {
  if (file.unlinked()) return false;
  const Opened now = open(filePath_);
  return now.file && sameFile(now.file->identity(), file.identity());
}

WriteOutcome Player::write(const QByteArray& image, const ChangedFileQuestion& changed) {
  // A file replaced at the player's place meanwhile (while the question was
  // open, or during a slow write) is looked at again and, holding other
  // bytes, asked about again.
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // 1. Open and check.
    bool moved = false;
    Opened opened = locate(moved);
    if (!opened.file) {
      if (!opened.failure.isEmpty()) return {WriteOutcome::Kind::kFailed, opened.failure, FileLeft::kOldBytes, false};
      return {WriteOutcome::Kind::kNotThePlayer, {}, FileLeft::kOldBytes, false};
    }
    HeldFile& file = *opened.file;
    QByteArray before;
    if (const FileResult read = file.read(kFileSize, before); !read)
      return {WriteOutcome::Kind::kFailed, read.reason, FileLeft::kOldBytes, moved};
    keep(KeptWhen::kBeforeWrite, before, file.identity());
    // 2. Ask, when the file changed since it was last read or written here.
    QByteArray wanted = image;
    bool merged = false;
    if (changed && lastBytes_ && before != *lastBytes_ && before != image) {
      ChangedFileReply reply = changed(before);
      switch (reply.answer) {
        case ChangedFileAnswer::kWrite: break;
        case ChangedFileAnswer::kWriteMerged:
          // Nothing but a whole settings file is written.
          if (reply.merged.size() != kFileSize)
            return {WriteOutcome::Kind::kCancelled, {}, FileLeft::kOldBytes, moved};
          wanted = std::move(reply.merged);
          merged = true;
          break;
        case ChangedFileAnswer::kRead: return {WriteOutcome::Kind::kReadInstead, {}, FileLeft::kOldBytes, moved};
        case ChangedFileAnswer::kCancel: return {WriteOutcome::Kind::kCancelled, {}, FileLeft::kOldBytes, moved};
      }
    }
    // 3. Write and check, through the file held, once it is checked to be
    // still the one at the player's place; and again after.
    if (!stillAtItsPlace(file)) continue;
    WriteOutcome outcome = writeThrough(file, wanted, before);
    outcome.moved = moved;
    outcome.merged = merged;
    // A success is believed only of a file that still has its name: one
    // replaced meanwhile took the bytes with it. (A disk mounted over the
    // player's folder since the check hides the player's file, which holds
    // them all the same.)
    const bool landed =
        outcome.kind == WriteOutcome::Kind::kWritten || outcome.kind == WriteOutcome::Kind::kWrittenUnprotected;
    if (landed && file.unlinked()) continue;
    if (outcome.left == FileLeft::kNewBytes) lastBytes_ = wanted;
    if (outcome.left == FileLeft::kOldBytes) lastBytes_ = before;
    return outcome;
  }
  return {WriteOutcome::Kind::kNotThePlayer, {}, FileLeft::kOldBytes, false};
}

WriteOutcome Player::writeThrough(HeldFile& file, const QByteArray& wanted, const QByteArray& before) {
  // A failure here shows up as a failed write if the file stays read-only.
  (void)file.setAttributes(kHidden | kSystem);
  const FileResult written = file.write(wanted);
  // A write is believed only once it reads back.
  QByteArray landed;
  const FileResult reread = file.read(kFileSize, landed);
  WriteOutcome outcome{WriteOutcome::Kind::kWritten, {}, FileLeft::kNewBytes, false};
  if (!written || !reread || landed != wanted) {
    outcome.kind = WriteOutcome::Kind::kFailed;
    outcome.reason = !written  ? written.reason
                     : !reread ? text::readBackFailed(reread.reason)
                               : text::kReadBackDiffers;
    if (reread && landed != before && landed != wanted) {
      // Part of the write landed: put the old bytes back; the read-back tells what the player holds.
      (void)file.write(before);
      if (!file.read(kFileSize, landed)) landed.clear();
    }
    outcome.left = reread && landed == before   ? FileLeft::kOldBytes
                   : reread && landed == wanted ? FileLeft::kNewBytes
                                                : FileLeft::kUnknown;
  }
  const FileResult protectedAgain = file.setAttributes(kHidden | kSystem | kReadOnly);
  if (outcome.kind == WriteOutcome::Kind::kWritten && !protectedAgain) {
    outcome.kind = WriteOutcome::Kind::kWrittenUnprotected;
    outcome.reason = protectedAgain.reason;
  }
  return outcome;
}

void Player::keepHistory(PlayerHistory* history, HistoryNotKept notKept) {
  history_ = history;
  historyNotKept_ = std::move(notKept);
}

void Player::keep(KeptWhen when, const QByteArray& bytes, const FileIdentity& file) {
  if (!history_) return;
  const FileResult kept = when == KeptWhen::kBeforeWrite ? history_->keepBeforeWrite(bytes, file.volume)
                                                         : history_->keepFirstRead(bytes, file.volume);
  if (!kept && historyNotKept_) historyNotKept_(when, kept.reason);
}

}  // namespace ovaro
