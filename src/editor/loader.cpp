// fin_init: the window's one loader.
#include "form1.h"

namespace ovaro {

void Form1::fin_init() {
  if (!storage.readImage(storage.chemin_lecture)) {
    enreg_ovaro->setEnabled(false);
    platform_.message(QStringLiteral("je ne reconnais pas un OVARO muni du firmware 2,226"));
    return;
  }
  Label10->setText(kFileLoaded);
}

}  // namespace ovaro
