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
  equalizer.presetList = place(new QComboBox(equalizer.page), "Combo1", twipsRect(120, kPageTop, 2655, 315));
  equalizer.presetList->setEditable(true);
  equalizer.presetList->setInsertPolicy(QComboBox::NoInsert);
  equalizer.presetList->setCompleter(nullptr);  // typing changes the text only
  // Announced with the chosen entry (on Linux a combo box's name is its text).
  equalizer.presetList->setAccessibleName(QStringLiteral("Préréglage de l'égaliseur"));
  equalizer.presetList->setAccessibleDescription(
      QStringLiteral("Préréglage de l'égaliseur dont les curseurs montrent les gains"));
  equalizer.presetList->lineEdit()->setAccessibleName(equalizer.presetList->accessibleName());
  currentItemOnlyWithFocus(equalizer.presetList->view());

  for (int b = 0; b < kBands; ++b) {
    const int left = 240 + 480 * b;
    equalizer.bandNames[b] = makeLabel(equalizer.page, QStringLiteral("Label%1").arg(4 + b), ovaro::bandNames()[b],
                                       twipsRect(left - 60, 615, 420, 255));
    equalizer.bandNames[b]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    equalizer.bandSliders[b] = place(new LevelScrollBar(kMinGain, kMaxGain, equalizer.page),
                                     QStringLiteral("VScroll1_%1").arg(b), twipsRect(left, 840, 300, 3500));
    equalizer.bandSliders[b]->setAccessibleName(QStringLiteral("Gain ") + ovaro::bandNames()[b]);
    equalizer.bandValues[b] = place(new ClickableLabel(QStringLiteral("_"), equalizer.page),
                                    QStringLiteral("Label2_%1").arg(b), twipsRect(left - 60, 4380, 420, 255));
    equalizer.bandValues[b]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(equalizer.bandSliders[b], &LevelScrollBar::levelChanged, this,
            [this, b](int gain) { onBandChanged(b, gain); });
    connect(equalizer.bandValues[b], &ClickableLabel::clicked, this, &SettingsWindow::warnUnsaved);
  }

  equalizer.builtInGainsButton =
      makeButton(equalizer.page, "def_egal", QStringLiteral("Valeurs par défaut"), twipsRect(2640, 840, 1695, 615));
  equalizer.flatGainsButton =
      makeButton(equalizer.page, "raz_egali", QStringLiteral("Mise à normal"), twipsRect(2640, 1560, 1695, 615));
  connect(equalizer.builtInGainsButton, &QPushButton::clicked, this, &SettingsWindow::setBandsFromBuiltIn);
  connect(equalizer.flatGainsButton, &QPushButton::clicked, this, &SettingsWindow::setBandsFlat);

  equalizer.activeModeHeading =
      makeLabel(equalizer.page, "Label3", optionGroupInfo(field::equalizerMode).frameCaption,
                twipsRect(4800, kPageTop, 1695, 375));
  QFont bold = equalizer.activeModeHeading->font();
  bold.setBold(true);
  equalizer.activeModeHeading->setFont(bold);
  equalizer.activeModeGroup =
      makeOptionArray(equalizer.page, optionGroupInfo(field::equalizerMode), 4800, 600, 360, 1815);
  // Under a heading, not in a frame: a screen reader hears them in a group of that name.
  presentAsGroup(equalizer.activeModeGroup, equalizer.activeModeGroup->buttons(), QAccessible::Grouping,
                 equalizer.activeModeHeading->text());

  // Click: an entry chosen from the list. Change: the text typed.
  connect(equalizer.presetList, &QComboBox::currentIndexChanged, this, &SettingsWindow::showPresetGains);
  connect(equalizer.presetList->lineEdit(), &QLineEdit::textEdited, this, &SettingsWindow::onPresetTyped);
  // Whatever changes the text (typing, undo, a choice from the list), the
  // band controls follow whether it names a preset.
  connect(equalizer.presetList, &QComboBox::editTextChanged, this, &SettingsWindow::enableBandEditing);
}

void SettingsWindow::enableBandEditing() {
  // While the text names no preset there is no preset to edit: a band moved
  // then would show a gain that goes nowhere. The controls keep showing what
  // they showed, greyed, until the text names an entry again.
  const bool editable = chosenPreset() >= 0;
  for (LevelScrollBar* slider : equalizer.bandSliders) slider->setEnabled(editable);
  equalizer.builtInGainsButton->setEnabled(editable);
  equalizer.flatGainsButton->setEnabled(editable);
}

int SettingsWindow::chosenPreset() const {
  const int index = equalizer.presetList->currentIndex();
  return index >= 0 && equalizer.presetList->currentText() == equalizer.presetList->itemText(index) ? index : -1;
}

void SettingsWindow::onPresetTyped(const QString& text) {
  // Typed text that names an entry chooses it; any other leaves no entry chosen.
  const int named = equalizer.presetList->findText(text);
  if (named >= 0 && named != equalizer.presetList->currentIndex())
    equalizer.presetList->setCurrentIndex(named);  // runs the refresh through the Click
  else
    showPresetGains();
}

void SettingsWindow::onBandChanged(int band, int gain) {
  const EditStep step(*this);
  equalizer.bandValues[band]->setText(QString::number(gain));
  const int preset = chosenPreset();
  if (preset < 0) return;  // no preset to edit (the sliders are disabled then): the image stays as it is
  warnUnsaved();
  image_.encodeGain(preset, band, gain);
}

void SettingsWindow::setBandsFromBuiltIn() {
  const EditStep step(*this);  // the five bands, one step
  const int preset = chosenPreset();
  if (preset < 0) return;
  for (int b = 0; b < kBands; ++b) equalizer.bandSliders[b]->setLevel(builtInGain(preset, b));
}

void SettingsWindow::setBandsFlat() {
  const EditStep step(*this);
  if (chosenPreset() < 0) return;
  for (int b = 0; b < kBands; ++b) equalizer.bandSliders[b]->setLevel(0);
}

void SettingsWindow::showPresetGains() {
  enableBandEditing();
  const int preset = chosenPreset();
  if (preset < 0) return;  // the user is typing a name that is no preset
  for (int b = 0; b < kBands; ++b) {
    const int gain = image_.gain(preset, b);
    if (gain >= kMinGain && gain <= kMaxGain) {
      equalizer.bandSliders[b]->setLevel(gain);
      equalizer.bandValues[b]->setText(QString::number(gain));
      continue;
    }
    // The slider cannot hold this gain: it shows the nearest end without
    // storing it, the label shows the stored value, and the file is not
    // trusted for writing any more.
    {
      const QSignalBlocker quiet(equalizer.bandSliders[b]);
      equalizer.bandSliders[b]->setLevel(gain);
    }
    equalizer.bandValues[b]->setText(QString::number(gain));
    refuseValue(text::gainOutOfRange(equalizer.presetList->itemText(preset), ovaro::bandNames()[b], gain));
  }
}

}  // namespace ovaro
