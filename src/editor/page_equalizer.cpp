// "Egaliseur": the player's active mode, and the editor of the band gains of
// the eleven presets.
#include "form1.h"

#include "layout.h"

#include <QFont>
#include <QLineEdit>

namespace ovaro {
namespace {
const char* const kBandNames[kBands] = {"62", "250", "1K", "4K", "16K"};
}

void Form1::buildEqualizerPage() {
  Combo1 = place(new QComboBox(egaliseur), "Combo1", twipsRect(120, 240, 2655, 315));
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->setCompleter(nullptr);  // typing changes the text only
  // Announced with the chosen entry (on Linux a combo box's name is its text).
  Combo1->setAccessibleName(QStringLiteral("Préréglage de l'égaliseur"));
  Combo1->setAccessibleDescription(QStringLiteral("Préréglage de l'égaliseur dont les curseurs montrent les gains"));
  Combo1->lineEdit()->setAccessibleName(Combo1->accessibleName());

  for (int b = 0; b < kBands; ++b) {
    const int left = 240 + 480 * b;
    bandLabels[b] = makeLabel(egaliseur, QStringLiteral("Label%1").arg(4 + b), QLatin1String(kBandNames[b]),
                              twipsRect(left - 60, 600, 420, 255));
    bandLabels[b]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    VScroll1[b] = place(new LevelScrollBar(kMinGain, kMaxGain, egaliseur), QStringLiteral("VScroll1_%1").arg(b),
                        twipsRect(left, 840, 300, 3500));
    VScroll1[b]->setAccessibleName(QStringLiteral("Gain ") + QLatin1String(kBandNames[b]));
    Label2[b] = place(new ClickableLabel(QStringLiteral("_"), egaliseur), QStringLiteral("Label2_%1").arg(b),
                      twipsRect(left - 60, 4380, 420, 255));
    Label2[b]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    connect(VScroll1[b], &LevelScrollBar::levelChanged, this, [this, b](int gain) { onBandChanged(b, gain); });
    connect(Label2[b], &ClickableLabel::clicked, this, &Form1::warnUnsaved);
  }

  def_egal = makeButton(egaliseur, "def_egal", QStringLiteral("Valeurs par défaut"), twipsRect(2640, 840, 1695, 615));
  raz_egali = makeButton(egaliseur, "raz_egali", QStringLiteral("Mise à normal"), twipsRect(2640, 1560, 1695, 615));
  connect(def_egal, &QPushButton::clicked, this, &Form1::setBandsFromBuiltIn);
  connect(raz_egali, &QPushButton::clicked, this, &Form1::setBandsFlat);

  Label3 = makeLabel(egaliseur, "Label3", QStringLiteral("Egaliseur actif"), twipsRect(4800, 240, 1695, 375));
  QFont bold = Label3->font();
  bold.setBold(true);
  Label3->setFont(bold);
  Option1 = makeOptionArray(egaliseur, "Option1",
                            {QStringLiteral("Normal"), QStringLiteral("Jazz"), QStringLiteral("Pop"),
                             QStringLiteral("Rock"), QStringLiteral("Classique"), QStringLiteral("Extrême basse"),
                             QStringLiteral("Techno"), QStringLiteral("Dance"), QStringLiteral("Live (concert)"),
                             QStringLiteral("Reggae"), QStringLiteral("Personnel"), QStringLiteral("Auto")},
                            4800, 600, 360, 1815);
  bindIndexField(Option1, field::indice_egaliseur, true);

  // Click: an entry chosen from the list. Change: the text typed.
  connect(Combo1, &QComboBox::currentIndexChanged, this, &Form1::maj_fen_aa);
  connect(Combo1->lineEdit(), &QLineEdit::textEdited, this, &Form1::onPresetTyped);
}

int Form1::chosenPreset() const {
  const int index = Combo1->currentIndex();
  return index >= 0 && Combo1->currentText() == Combo1->itemText(index) ? index : -1;
}

void Form1::onPresetTyped(const QString& text) {
  // Typed text that names an entry chooses it; any other leaves no entry chosen.
  const int named = Combo1->findText(text);
  if (named >= 0 && named != Combo1->currentIndex())
    Combo1->setCurrentIndex(named);  // runs the refresh through the Click
  else
    maj_fen_aa();
}

void Form1::onBandChanged(int band, int gain) {
  Label2[band]->setText(QString::number(gain));
  const int preset = chosenPreset();
  if (preset < 0) return;  // no preset to edit: the image stays as it is
  warnUnsaved();
  tab_reglages.encodeGain(preset, band, gain);
}

void Form1::setBandsFromBuiltIn() {
  const int preset = chosenPreset();
  if (preset < 0) return;
  for (int b = 0; b < kBands; ++b) VScroll1[b]->setLevel(tab_egal_defaut[b][preset]);
}

void Form1::setBandsFlat() {
  for (int b = 0; b < kBands; ++b) VScroll1[b]->setLevel(0);
}

void Form1::maj_fen_aa() {
  const int preset = chosenPreset();
  if (preset < 0) return;  // the user is typing a name that is no preset
  for (int b = 0; b < kBands; ++b) {
    const int gain = tab_reglages.gain(preset, b);
    if (gain >= kMinGain && gain <= kMaxGain) {
      VScroll1[b]->setLevel(gain);
      Label2[b]->setText(QString::number(gain));
      continue;
    }
    // The slider cannot hold this gain: it shows the nearest end without
    // storing it, the label shows the stored value, and the file is not
    // trusted for writing any more.
    {
      const QSignalBlocker quiet(VScroll1[b]);
      VScroll1[b]->setLevel(gain);
    }
    Label2[b]->setText(QString::number(gain));
    platform_.message(QStringLiteral("gain de l'égaliseur %1 bande %2 en dehors de la plage (%3)")
                          .arg(Combo1->itemText(preset), QLatin1String(kBandNames[b]))
                          .arg(gain));
    enreg_ovaro->setEnabled(false);
  }
}

}  // namespace ovaro
