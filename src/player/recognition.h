// Whether a file is the player's: the one rule that the write, the follow
// and the reads of the player's file all go by.
//
// The player is known by its file as the program last found it there, and
// by what the system tells of its volume. While a watch on that volume has
// seen no unmount, the file at the player's place on the same mount is the
// player's (the same file, or one saved over it). Once the volume was
// unmounted, or seen gone, only the volume's own serial tells it again, on a
// volume mounted as a whole with the file at its root; where the volume
// keeps no serial nothing can tell it from another disk, and only the owner
// can ("lire ovaro" reads it and makes it the player).
#pragma once

#include "platform/platform.h"

namespace ovaro {

// How far the player's volume is known to have stayed mounted since its
// file was last found.
enum class Continuity {
  kWatched,    // a watch on the volume has seen no unmount
  kUnwatched,  // the system gives no watch, and no look has found the player gone
  kBroken,     // unmounted, or found gone: the mount's numbers prove nothing now
};

enum class Recognition {
  kPlayer,        // the player's file
  kOtherPlayer,   // a volume that tells itself apart: another serial (another player, a card)
  kCannotTell,    // a volume that may be the player's, and nothing can tell (no serial)
  kNotThePlayer,  // anything else: a file mounted over the name, a folder bound over a root, ...
};

// What the candidate, a file at the player's place or at a volume's root, is.
Recognition recognise(const FileIdentity& player, Continuity continuity, const FileIdentity& candidate);

// The player's volume as a text to remember it by from one run to the next,
// or empty for a volume that tells no serial.
QString volumeKey(const VolumeIdentity& volume);

}  // namespace ovaro
