// "Egaliseur": the player's active mode, and the editor of the band gains of
// the eleven presets.
#include "settings_window.h"

#include "accessibility.h"
#include "layout.h"
#include "messages.h"

#include <QFont>
#include <QLineEdit>

namespace ovaro {

void SettingsWindow::buildEqualizerPage() {
  presetList = place(new QComboBox(equalizerPage), "Combo1", twipsRect(120, kPageTop, 2655, 315));
  presetList->setEditable(true);
  presetList->setInsertPolicy(QComboBox::NoInsert);
  presetList->setCompleter(nullptr);  // typing changes the text only
  // Announced with the chosen entry (on Linux a combo box's name is its text).
  presetList->setAccessibleName(QStringLiteral("Préréglage de l'égaliseur"));
  presetList->setAccessibleDescription(
      QStringLiteral("Préréglage de l'égaliseur dont les curseurs montrent les gains"));
  presetList->lineEdit()->setAccessibleName(presetList->accessibleName());

  for (int b = 0; b < kBands; ++b) {
    const int left = 240 + 480 * b;
    bandNames[b] = makeLabel(equalizerPage, QStringLiteral("Label%1").arg(4 + b), ovaro::bandNames()[b],
                             twipsRect(left - 60, 615, 420, 255));
    bandNames[b]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    bandSliders[b] = place(new LevelScrollBar(kMinGain, kMaxGain, equalizerPage),
                           QStringLiteral("VScroll1_%1").arg(b), twipsRect(left, 840, 300, 3500));
    bandSliders[b]->setAccessibleName(QStringLiteral("Gain ") + ovaro::bandNames()[b]);
    bandValues[b] = place(new ClickableLabel(QStringLiteral("_"), equalizerPage), QStringLiteral("Label2_%1").arg(b),
                          twipsRect(left - 60, 4380, 420, 255));
    bandValues[b]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(bandSliders[b], &LevelScrollBar::levelChanged, this, [this, b](int gain) { onBandChanged(b, gain); });
    connect(bandValues[b], &ClickableLabel::clicked, this, &SettingsWindow::warnUnsaved);
  }

  builtInGainsButton =
      makeButton(equalizerPage, "def_egal", QStringLiteral("Valeurs par défaut"), twipsRect(2640, 840, 1695, 615));
  flatGainsButton =
      makeButton(equalizerPage, "raz_egali", QStringLiteral("Mise à normal"), twipsRect(2640, 1560, 1695, 615));
  connect(builtInGainsButton, &QPushButton::clicked, this, &SettingsWindow::setBandsFromBuiltIn);
  connect(flatGainsButton, &QPushButton::clicked, this, &SettingsWindow::setBandsFlat);

  activeModeHeading = makeLabel(equalizerPage, "Label3", optionGroupInfo(field::equalizerMode).frameCaption,
                                twipsRect(4800, kPageTop, 1695, 375));
  QFont bold = activeModeHeading->font();
  bold.setBold(true);
  activeModeHeading->setFont(bold);
  activeModeGroup = makeOptionArray(equalizerPage, optionGroupInfo(field::equalizerMode), 4800, 600, 360, 1815);
  // Under a heading, not in a frame: a screen reader hears them in a group of that name.
  presentAsGroup(activeModeGroup, activeModeGroup->buttons(), QAccessible::Grouping, activeModeHeading->text());

  // Click: an entry chosen from the list. Change: the text typed.
  connect(presetList, &QComboBox::currentIndexChanged, this, &SettingsWindow::showPresetGains);
  connect(presetList->lineEdit(), &QLineEdit::textEdited, this, &SettingsWindow::onPresetTyped);
  // Whatever changes the text (typing, undo, a choice from the list), the
  // band controls follow whether it names a preset.
  connect(presetList, &QComboBox::editTextChanged, this, &SettingsWindow::enableBandEditing);
}

void SettingsWindow::enableBandEditing() {
  // While the text names no preset there is no preset to edit: a band moved
  // then would show a gain that goes nowhere. The controls keep showing what
  // they showed, greyed, until the text names an entry again.
  const bool editable = chosenPreset() >= 0;
  for (LevelScrollBar* slider : bandSliders) slider->setEnabled(editable);
  builtInGainsButton->setEnabled(editable);
  flatGainsButton->setEnabled(editable);
}

int SettingsWindow::chosenPreset() const {
  const int index = presetList->currentIndex();
  return index >= 0 && presetList->currentText() == presetList->itemText(index) ? index : -1;
}

void SettingsWindow::onPresetTyped(const QString& text) {
  // Typed text that names an entry chooses it; any other leaves no entry chosen.
  const int named = presetList->findText(text);
  if (named >= 0 && named != presetList->currentIndex())
    presetList->setCurrentIndex(named);  // runs the refresh through the Click
  else
    showPresetGains();
}

void SettingsWindow::onBandChanged(int band, int gain) {
  bandValues[band]->setText(QString::number(gain));
  const int preset = chosenPreset();
  if (preset < 0) return;  // no preset to edit (the sliders are disabled then): the image stays as it is
  warnUnsaved();
  image.encodeGain(preset, band, gain);
}

void SettingsWindow::setBandsFromBuiltIn() {
  const int preset = chosenPreset();
  if (preset < 0) return;
  for (int b = 0; b < kBands; ++b) bandSliders[b]->setLevel(builtInGain(preset, b));
}

void SettingsWindow::setBandsFlat() {
  if (chosenPreset() < 0) return;
  for (int b = 0; b < kBands; ++b) bandSliders[b]->setLevel(0);
}

void SettingsWindow::showPresetGains() {
  enableBandEditing();
  const int preset = chosenPreset();
  if (preset < 0) return;  // the user is typing a name that is no preset
  for (int b = 0; b < kBands; ++b) {
    const int gain = image.gain(preset, b);
    if (gain >= kMinGain && gain <= kMaxGain) {
      bandSliders[b]->setLevel(gain);
      bandValues[b]->setText(QString::number(gain));
      continue;
    }
    // The slider cannot hold this gain: it shows the nearest end without
    // storing it, the label shows the stored value, and the file is not
    // trusted for writing any more.
    {
      const QSignalBlocker quiet(bandSliders[b]);
      bandSliders[b]->setLevel(gain);
    }
    bandValues[b]->setText(QString::number(gain));
    platform_.message(text::gainOutOfRange(presetList->itemText(preset), ovaro::bandNames()[b], gain));
    rejectFile();
  }
}

}  // namespace ovaro
