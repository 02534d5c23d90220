#include "window_fixture.h"

#include "startup/startup.h"
#include "support/settings_files.h"

#include <QDir>
#include <QTest>

namespace ovaro::test {

StartedWindow::StartedWindow(const QByteArray& playerFile, const QByteArray& backup, const QByteArray& stations) {
  QDir().mkpath(dir_.filePath(QStringLiteral("program")));
  platform_.setProgramFolder(dir_.filePath(QStringLiteral("program")));
  if (!backup.isNull()) writeBytes(backupPath(), backup);
  if (!stations.isNull()) writeBytes(stationsPath(), stations);
  player_ = dir_.filePath(QStringLiteral("player/settings.dat"));
  writeBytes(player_, playerFile);
  platform_.addVolume(dir_.filePath(QStringLiteral("player")));
  form_ = std::make_unique<SettingsWindow>(platform_);
  if (!runStartup(*form_)) qFatal("the window did not start");
}

void choose(QAbstractButton* option) {
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

QColor boxColour(const QLineEdit* box) { return box->palette().color(QPalette::Base); }

QStringList cityEntries(const SettingsWindow& window) {
  QStringList out;
  for (int i = 0; i < window.fm.cityList->count(); ++i) out << window.fm.cityList->itemText(i);
  return out;
}

QStringList stationLines(const SettingsWindow& window) {
  QStringList out;
  for (int i = 0; i < window.fm.stationList->count(); ++i) out << window.fm.stationList->item(i)->text();
  return out;
}

// Where the controls do not show what the image holds, or empty.
QString controlsDisagree(const SettingsWindow& window) {
  const SettingsImage& image = window.image();
  for (const OptionGroupInfo& info : optionGroups()) {
    const OptionArray* group = window.optionGroup(info.field);
    if (group->selected() != image.index(info.field))
      return QStringLiteral("%1 shows %2, the image holds %3")
          .arg(group->objectName())
          .arg(group->selected())
          .arg(image.index(info.field));
  }
  const std::pair<const LevelScrollBar*, std::optional<int>> levels[] = {
      {window.general.contrastSlider, image.contrast()},
      {window.srs.trubassSlider, image.level(field::trubassLevel)},
      {window.srs.sound3dSlider, image.level(field::sound3dLevel)}};
  for (const auto& [slider, stored] : levels)
    if (!stored || slider->level() != *stored)
      return QStringLiteral("%1 shows %2, the image holds %3")
          .arg(slider->objectName())
          .arg(slider->level())
          .arg(stored.value_or(-1));
  const std::pair<const LevelScrollBar*, const QLabel*> labelled[] = {
      {window.general.contrastSlider, window.general.contrastValue},
      {window.srs.trubassSlider, window.srs.trubassValue},
      {window.srs.sound3dSlider, window.srs.sound3dValue}};
  for (const auto& [slider, label] : labelled)
    if (label->text() != QString::number(slider->level()))
      return QStringLiteral("%1 says %2 beside %3 at %4")
          .arg(label->objectName(), label->text(), slider->objectName())
          .arg(slider->level());
  // With no preset named there is nothing to edit: the band controls are off.
  const bool bandsUsable = window.chosenPreset() >= 0;
  for (const QWidget* control : {static_cast<const QWidget*>(window.equalizer.builtInGainsButton),
                                 static_cast<const QWidget*>(window.equalizer.flatGainsButton),
                                 static_cast<const QWidget*>(window.equalizer.bandSliders[0])})
    if (control->isEnabled() != bandsUsable)
      return QStringLiteral("%1 is %2 while the preset list says \"%3\"")
          .arg(control->objectName(), control->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
               window.equalizer.presetList->currentText());
  if (const int preset = window.chosenPreset(); preset >= 0)
    for (int b = 0; b < kBands; ++b) {
      const int shown = window.equalizer.bandSliders[size_t(b)]->level();
      if (shown != image.gain(preset, b) || window.equalizer.bandValues[size_t(b)]->text() != QString::number(shown))
        return QStringLiteral("band %1 of preset %2 shows %3 (label %4), the image holds %5")
            .arg(b)
            .arg(preset)
            .arg(shown)
            .arg(window.equalizer.bandValues[size_t(b)]->text())
            .arg(image.gain(preset, b));
    }
  return {};
}

// The button that shows a page.
QPushButton* pageButton(SettingsWindow& window, Page page) {
  switch (page) {
    case Page::General: return window.generalPageButton;
    case Page::Fm: return window.fmPageButton;
    case Page::Parameters: return window.parametersPageButton;
    case Page::Equalizer: return window.equalizerPageButton;
    case Page::Srs: return window.srsPageButton;
  }
  return window.generalPageButton;
}

QStringList shownControls(const SettingsWindow& window) {
  QStringList out;
  for (const OptionGroupInfo& info : optionGroups()) {
    const OptionArray* group = window.optionGroup(info.field);
    out << group->objectName() + QLatin1Char(' ') + QString::number(group->selected());
  }
  QList<const LevelScrollBar*> sliders{window.general.contrastSlider, window.srs.trubassSlider,
                                       window.srs.sound3dSlider};
  QList<const QLabel*> labels{window.general.contrastValue, window.srs.trubassValue, window.srs.sound3dValue};
  for (int b = 0; b < kBands; ++b) {
    sliders << window.equalizer.bandSliders[b];
    labels << window.equalizer.bandValues[b];
  }
  for (const LevelScrollBar* slider : sliders)
    out << slider->objectName() + QLatin1Char(' ') + QString::number(slider->level());
  for (const QLabel* label : labels) out << label->objectName() + QLatin1Char(' ') + label->text();
  out << QStringLiteral("preset ") + window.equalizer.presetList->currentText();
  for (const QLineEdit* box : window.fm.boxes)
    out << box->objectName() + QStringLiteral(" \"") + box->text() + QStringLiteral("\" ") + boxColour(box).name();
  out << QStringLiteral("target box %1").arg(window.nextFmBox());
  return out;
}

void StartedWindow::reload(const QByteArray& bytes) {
  setPlayerBytes(bytes);
  QTest::mouseClick(form_->reloadButton, Qt::LeftButton);
}

}  // namespace ovaro::test
