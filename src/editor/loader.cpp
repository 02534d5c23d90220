// The window's one loader: a settings file into the image, then every
// control from the image. Each page's own part of it lives beside that
// page's building; this is the order they run in, and the checks that span
// the pages.
#include "settings_window.h"

#include "messages.h"

namespace ovaro {

QString SettingsWindow::nextReadPath() const { return readingBackup_ ? storage_.backupPath() : player_.filePath(); }

bool SettingsWindow::readNextFile() {
  if (!readingBackup_) {
    QByteArray bytes;
    const PlayerRead read = player_.read(bytes);
    // Read, the file is the player's: the owner has seen what it holds.
    updateWriteButton();
    if (read.kind == PlayerRead::Kind::kNotPlugged) {
      // Not a file the player's firmware would not know: no file at all.
      platform_.message(text::playerNotPlugged(player_.root()));
      return false;
    }
    if (read.kind == PlayerRead::Kind::kRead) showPlayerRoot(player_.root());  // found elsewhere, maybe
    if (read.kind == PlayerRead::Kind::kRead && image_.load(bytes)) return true;
  } else if (storage_.readImage(storage_.backupPath())) {
    return true;
  }
  // The pages keep showing what they showed; the image holds what it held.
  rejectFile();
  platform_.message(text::kReadFailed);
  return false;
}

void SettingsWindow::loadControlsFromImage() {
  if (!readNextFile()) return;
  setControlsFromImage();
  statusLine->setText(text::kFileLoaded);
}

void SettingsWindow::loadSettingsAsEdit(const QByteArray& bytes) {
  // Refused as a file that is too long is refused by a read.
  if (!image_.load(bytes)) {
    platform_.message(text::kReadFailed);
    return;
  }
  setControlsFromImage();
  warnUnsaved();
}

void SettingsWindow::setControlsFromImage() {
  builtInGainsKnown_ = true;
  loadFmBoxes();
  loadOptionGroups();
  loadContrast();
  loadSrsLevels();
  showPresetGains();
  general.contrastValue->setText(QString::number(general.contrastSlider->level()));
}

void SettingsWindow::loadOptionGroups() {
  // A stored index beyond the group's buttons selects button 0, is told, and
  // the file is no longer trusted for writing.
  for (std::size_t i = 0; i < optionGroups_.size(); ++i) {
    const OptionGroupInfo& info = optionGroups()[i];
    const int stored = image_.index(info.field);
    if (SettingsImage::isValid(info.field, stored)) {
      optionGroups_[i]->select(stored);
    } else {
      optionGroups_[i]->select(0);
      platform_.message(info.outOfRange);
      rejectFile();
    }
  }
}

void SettingsWindow::rejectFile() {
  writeSwitchedOff_ = true;
  updateWriteButton();
}

}  // namespace ovaro
