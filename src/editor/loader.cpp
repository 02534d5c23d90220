// fin_init: the window's one loader, and what it checks.
#include "form1.h"

#include <QLocale>

namespace ovaro {
namespace {

struct IndexCheck {
  OptionArray* Form1::*group;
  IndexField field;
  const char* message;
};

// In the order the loader checks them.
const IndexCheck kIndexChecks[] = {
    {&Form1::Option2, field::indice_fm, "indice de fréquence FM en dehors de la plage"},
    {&Form1::Option1, field::indice_egaliseur, "indice d'égaliseur en dehors de la plage"},
    {&Form1::Option3, field::indice_repetition, "indice de mode de répétition en dehors de la plage"},
    {&Form1::Option6, field::indice_extinction, "indice extinction ovaro en dehors de la plage"},
    {&Form1::Option7, field::indice_retroeclairage, "indice rétroéclairage ovaro en dehors de la plage"},
    {&Form1::Option8, field::indice_usb, "indice mode usb ovaro en dehors de la plage"},
    {&Form1::Option4, field::indice_qualite, "indice qualité d'enregistrement ovaro en dehors de la plage"},
    {&Form1::Option5, field::indice_defilement, "indice vitesse de défilement ovaro en dehors de la plage"},
    {&Form1::Option11, field::indice_abrec, "indice abrec ovaro en dehors de la plage"},
    {&Form1::Option10, field::indice_focus, "indice focus ovaro en dehors de la plage"},
    {&Form1::Option9, field::indice_ecouteurs, "indice type d'écouteurs ovaro en dehors de la plage"},
};

}  // namespace

void Form1::fin_init() {
  if (!storage.readImage(storage.chemin_lecture)) {
    enreg_ovaro->setEnabled(false);
    platform_.message(QStringLiteral("je ne reconnais pas un OVARO muni du firmware 2,226"));
    return;
  }

  for (int p = 0; p < kPresets; ++p)
    for (int b = 0; b < kBands; ++b) tab_egal_defaut[b][p] = static_cast<qint16>(kBuiltInGains[p][b]);

  const QString separator = QLocale::system().decimalPoint();
  for (int k = 0; k < kFmSlots; ++k) Text1[k]->setText(formatFrequency(tab_reglages.frequency(k), separator));

  for (const IndexCheck& check : kIndexChecks) {
    OptionArray* group = this->*check.group;
    const int stored = tab_reglages.index(check.field);
    if (SettingsImage::isValid(check.field, stored)) {
      group->select(stored);
    } else {
      group->select(0);
      platform_.message(QString::fromUtf8(check.message));
      enreg_ovaro->setEnabled(false);
    }
  }

  if (const std::optional<int> contrast = tab_reglages.contrast()) {
    VScroll2->setLevel(*contrast);
  } else {
    VScroll2->setLevel(5);
    platform_.message(QStringLiteral("indice contraste ovaro en dehors de la plage"));
    enreg_ovaro->setEnabled(false);
  }

  // An unknown SRS level code puts the slider in the middle, silently.
  const std::pair<LevelField, LevelScrollBar*> levels[] = {{field::niveau_trubass, VScroll3},
                                                           {field::niveau_3d, VScroll4}};
  for (const auto& [field, slider] : levels) {
    const std::optional<int> level = tab_reglages.level(field);
    slider->setLevel(level.value_or(5));
    if (!level) enreg_ovaro->setEnabled(false);
  }
  Label15->setText(QString::number(VScroll3->level()));
  Label17->setText(QString::number(VScroll4->level()));

  maj_fen_aa();
  Label1->setText(QString::number(VScroll2->level()));
  Label10->setText(kFileLoaded);
}

}  // namespace ovaro
