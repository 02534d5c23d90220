#include "recognition.h"

namespace ovaro {

Recognition recognise(const FileIdentity& player, Continuity continuity, const FileIdentity& candidate) {
  if (candidate.mountedOver) return Recognition::kNotThePlayer;
  // Still mounted: the same mount, or the very same file where no watch can
  // vouch for the mount.
  const bool sameMount = candidate.device == player.device && candidate.mount == player.mount;
  if (continuity == Continuity::kWatched && sameMount) return Recognition::kPlayer;
  if (continuity == Continuity::kUnwatched && sameFile(candidate, player)) return Recognition::kPlayer;
  // The player's volume still mounted where it was: a volume without a
  // serial elsewhere is another one.
  if (continuity == Continuity::kWatched && !hasSerial(player.volume))
    return hasSerial(candidate.volume) ? Recognition::kOtherPlayer : Recognition::kNotThePlayer;
  // Mounted again, here or elsewhere: what the volume tells of itself, for a
  // file where the player keeps it. A player named as a folder that is not a
  // volume's root is followed only while its volume stays mounted.
  const bool whereThePlayerKeepsIt = player.atVolumeRoot && candidate.atVolumeRoot;
  if (hasSerial(player.volume)) {
    if (sameVolume(player.volume, candidate.volume))
      return whereThePlayerKeepsIt ? Recognition::kPlayer : Recognition::kNotThePlayer;
    return hasSerial(candidate.volume) ? Recognition::kOtherPlayer : Recognition::kNotThePlayer;
  }
  if (hasSerial(candidate.volume)) return Recognition::kOtherPlayer;
  return whereThePlayerKeepsIt ? Recognition::kCannotTell : Recognition::kNotThePlayer;
}

QString volumeKey(const VolumeIdentity& volume) {
  if (!hasSerial(volume)) return {};
  return QStringLiteral("%1/%2/%3")
      .arg(QString::number(*volume.serial, 16).toUpper(), 8, QLatin1Char('0'))
      .arg(volume.medium)
      .arg(volume.size);
}

}  // namespace ovaro
