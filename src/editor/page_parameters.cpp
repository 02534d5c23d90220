// "Paramètres": repeat mode, recording quality, title scroll speed,
// automatic power-off, backlight time-out, USB mode.
#include "form1.h"

#include "layout.h"

namespace ovaro {

void Form1::buildParametersPage() {
  struct Group {
    QGroupBox*& frame;
    const char* frameName;
    QString caption;
    QRect geometry;
    OptionArray*& array;
    const char* arrayName;
    QStringList buttons;
    int top, pitch;
    IndexField field;
  };
  const Group groups[] = {
      {Frame2, "Frame2", QStringLiteral("Modes répétition"), twipsRect(0, 240, 2295, 2535), Option3, "Option3",
       {QStringLiteral("Normal"), QStringLiteral("Répéter 1"), QStringLiteral("Répéter tout"),
        QStringLiteral("Shuffle"), QStringLiteral("Shuffle répété"), QStringLiteral("Aléatoire répété")},
       360, 240, field::indice_repetition},
      {Frame3, "Frame3", QStringLiteral("Qualité d'enregistrement"), twipsRect(2280, 240, 2295, 2535), Option4,
       "Option4",
       {QStringLiteral("8 Khz"), QStringLiteral("11 Khz"), QStringLiteral("16 Khz"), QStringLiteral("22 Khz"),
        QStringLiteral("32 Khz"), QStringLiteral("44 Khz"), QStringLiteral("48 Khz")},
       360, 240, field::indice_qualite},
      {Frame4, "Frame4", QStringLiteral("Vitesse défilement des titres"), twipsRect(4560, 240, 2295, 2535),
       Option5, "Option5",
       {QStringLiteral("X 1"), QStringLiteral("X 2"), QStringLiteral("X 3"), QStringLiteral("X 4"),
        QStringLiteral("X 6"), QStringLiteral("X 8")},
       360, 240, field::indice_defilement},
      {Frame5, "Frame5", QStringLiteral("extinction automatique"), twipsRect(0, 2760, 2295, 2295), Option6,
       "Option6",
       {QStringLiteral("désactivé"), QStringLiteral("1 mn"), QStringLiteral("2 mn"), QStringLiteral("5 mn"),
        QStringLiteral("10 mn")},
       360, 240, field::indice_extinction},
      {Frame1, "Frame1", QStringLiteral("Extinction rétroéclairage"), twipsRect(2280, 2760, 2295, 2295), Option7,
       "Option7",
       {QStringLiteral("3 S"), QStringLiteral("5 Sec."), QStringLiteral("10 Sec."), QStringLiteral("20 Sec"),
        QStringLiteral("Toujours allumé"), QStringLiteral("Aucun éclairage")},
       240, 240, field::indice_retroeclairage},
      {Frame6, "Frame6", QStringLiteral("USB"), twipsRect(4560, 2760, 2295, 2295), Option8, "Option8",
       {QStringLiteral("Ovaro +charge"), QStringLiteral("Clef USB +charge")}, 240, 360, field::indice_usb},
  };
  for (const Group& g : groups) {
    g.frame = makeFrame(parametre, g.frameName, g.caption, g.geometry);
    g.array = makeOptionArray(g.frame, g.arrayName, g.buttons, 120, g.top, g.pitch, 2055);
    bindIndexField(g.array, g.field, true);
  }
}

}  // namespace ovaro
