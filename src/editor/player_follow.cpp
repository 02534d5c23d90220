// The window follows the player. Owners change a setting, write, unplug the
// player, listen, plug it back and adjust: the window notices when the
// player's volume goes away and when it comes back, at the same place or
// another, and "Ecrire ovaro" waits meanwhile. Nothing is read on its own:
// the settings shown stay as they are, written or not. Where several players
// are plugged in, the window says so and lets the owner take another one.
#include "settings_window.h"

#include "messages.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_comparison.h"
#include "settings_text/settings_merge.h"

namespace ovaro {

void SettingsWindow::followPlayer() {
  platform_.watchVolumes([this] { lookForPlayer(); });
}

bool SettingsWindow::hasUnwrittenChanges() const {
  const std::optional<QByteArray>& onPlayer = player_.lastBytes();
  if (!onPlayer) return true;
  const QByteArray image = image_.fileBytes();
  return *onPlayer != image && !compareSettings(*onPlayer, image, fmBoxSeparator()).sameSettings();
}

void SettingsWindow::lookForPlayer() {
  const Presence before = player_.presence();
  const PlayerLook look = player_.look();
  updateWriteButton();
  showPlayersFound();
  if (look.moved) showPlayerRoot(player_.root());
  const bool unsaved = hasUnwrittenChanges();
  switch (look.presence) {
    case Presence::kPresent:
      if (look.back || look.moved) statusLine->setText(text::playerBack(player_.root(), unsaved));
      return;
    case Presence::kCannotTell:
      if (before != Presence::kCannotTell) statusLine->setText(text::cannotTellPlayer(player_.root(), unsaved));
      return;
    case Presence::kAway:
      // Another player plugged in is told once, and never taken for this one.
      if (!look.newOtherPlayers.isEmpty())
        statusLine->setText(text::otherPlayer(look.newOtherPlayers.first(), unsaved));
      else if (before != Presence::kAway)
        statusLine->setText(text::playerAway(unsaved));
      return;
  }
}

void SettingsWindow::showPlayersFound() {
  const QList<PlayerFile>& found = player_.found();
  const bool several = found.size() > 1;
  playersFoundLabel->setVisible(several);
  playerChoice->setVisible(several);
  if (!several) return;
  playersFoundLabel->setText(text::playersFound(found.size()));
  playerChoice->setAccessibleName(playersFoundLabel->text());
  const QSignalBlocker quiet(playerChoice);
  playerChoice->clear();
  for (const PlayerFile& player : found) {
    const std::optional<quint32> serial = player.volume ? player.volume->serial : std::nullopt;
    const QString entry = text::foundPlayer(player.root, player.label, serial);
    playerChoice->addItem(entry);
    // A long root is cut where the box ends: the whole of it in a tooltip.
    playerChoice->setItemData(playerChoice->count() - 1, entry, Qt::ToolTipRole);
    if (player.path() == player_.filePath()) playerChoice->setCurrentIndex(playerChoice->count() - 1);
  }
  playerChoice->setToolTip(playerChoice->currentText());
}

void SettingsWindow::choosePlayer(int index) {
  const QList<PlayerFile> found = player_.found();
  if (index < 0 || index >= found.size() || found[index].path() == player_.filePath()) return;
  const PlayerFile& chosen = found[index];  // of the copy: record() replaces the player's list
  // Read as "lire ovaro" reads, once the owner agrees to leave unwritten changes.
  // Enter gives the answer that loses nothing.
  if (hasUnwrittenChanges() && platform_.ask(text::readOtherPlayer(chosen.root), text::readOtherPlayerAnswers(),
                                             int(text::readOtherPlayerAnswers().size()) - 1) != 0) {
    showPlayersFound();
    return;
  }
  player_.record(chosen, found);
  if (chosen.volume) rememberChosenPlayer(platform_, *chosen.volume);
  showPlayerRoot(chosen.root);
  readingBackup_ = false;
  loadControlsFromImage();
  updateWriteButton();
  showPlayersFound();
}

ChangedFileReply SettingsWindow::askAboutChangedFile(const QByteArray& onPlayer) {
  // The settings that differ, matched by page and label, in the words of
  // the settings report: the value on the player, then the one about to be
  // written; and how many bytes the pages do not show differ besides. The
  // player's file is compared as the window would load it, whatever its length.
  const QByteArray image = image_.fileBytes();
  const SettingsComparison comparison = compareSettings(onPlayer, image, fmBoxSeparator());
  // What "Écrire seulement mes modifications" would write: the player's
  // file with the settings changed here since it was last read or written
  // put into it. Those it changes on the player come first, marked.
  const SettingsMerge merge = mergeSettings(player_.lastBytes().value_or(QByteArray()), image, onPlayer);
  QStringList owners;
  QStringList players;
  for (const SettingDifference& d : comparison.differences) {
    const text::ChangedBy by = !merge.written.contains(d.key)    ? text::ChangedBy::kPlayer
                               : merge.conflicts.contains(d.key) ? text::ChangedBy::kBoth
                                                                 : text::ChangedBy::kOwner;
    (by == text::ChangedBy::kPlayer ? players : owners) << text::changedSetting(d.key.name(), d.inA, d.inB, by);
  }
  switch (platform_.ask(text::playerFileChanged(owners + players, comparison.unshownBytes(), merge.written.size()),
                        text::playerFileChangedAnswers(), text::kPlayerFileChangedDefault)) {
    case text::kPlayerFileChangedWrite: return ChangedFileAnswer::kWrite;
    case text::kPlayerFileChangedWriteMine: return {ChangedFileAnswer::kWriteMerged, merge.bytes};
    case text::kPlayerFileChangedRead: return ChangedFileAnswer::kRead;
    default: return ChangedFileAnswer::kCancel;
  }
}

}  // namespace ovaro
