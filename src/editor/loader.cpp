// The window's one loader: a settings file into the image, then every
// control from the image. Each page's own part of it lives beside that
// page's building; this is the order they run in, and the checks that span
// the pages.
#include "settings_window.h"

#include "messages.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_report.h"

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
  switchWriteOff(text::untilTheEnd(text::kReadFailed));
  platform_.message(text::kReadFailed);
  return false;
}

void SettingsWindow::loadControlsFromImage() {
  // A load over the settings shown is one step: undone, it gives back what
  // the window showed, unsaved changes included.
  const EditStep step(*this, EditStep::Kind::kLoad);
  if (!readNextFile()) return;
  bytesRead_ = image_.fileBytes();
  builtInGainsKnown_ = true;
  loadFmBoxes();
  showSettings();
  statusLine->setText(text::kFileLoaded);
  if (!readingBackup_) lastFileStatus_ = text::kFileLoaded;
}

void SettingsWindow::loadSettingsAsEdit(const QByteArray& bytes) {
  // One step, as a backup loaded; then the unsaved-change warning: nothing
  // is written until "Ecrire ovaro". Refused as a read refuses a file too long.
  const EditStep step(*this, EditStep::Kind::kLoad);
  if (!image_.load(bytes)) {
    platform_.message(text::kReadFailed);
    return;
  }
  bytesRead_ = image_.fileBytes();
  builtInGainsKnown_ = true;
  loadFmBoxes();
  showSettings();
  warnUnsaved();
}

void SettingsWindow::showFileBytes(const QByteArray& bytes) {
  if (!image_.load(bytes)) return;
  loadFmBoxes();
  showSettings();
}

void SettingsWindow::showSettings() {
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
      refuseValue(info.outOfRange);
    }
  }
}

void SettingsWindow::rejectFile() {
  // The values refused as the settings report names them: all of the file's,
  // also those on presets the equalizer page has not shown yet.
  const QStringList refused = reportSettings(bytesRead_, fmBoxSeparator()).refusedLines();
  Q_ASSERT(!refused.isEmpty());
  switchWriteOff(text::refusedValues(refused));
}

void SettingsWindow::switchWriteOff(const QString& reason) {
  writeSwitchedOff_ = true;
  if (!fileRefusals_.contains(reason)) fileRefusals_ << reason;
  updateWriteButton();
}

}  // namespace ovaro
