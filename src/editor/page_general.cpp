// The home page: the A<>B-Rec key and the display contrast.
#include "form1.h"

#include "layout.h"

namespace ovaro {

void Form1::buildGeneralPage() {
  Frame13 = makeFrame(this, "Frame13", QStringLiteral("A<>B-Rec"), twipsRect(0, 3840, 2295, 2895));
  Option11 = makeOptionArray(Frame13, "Option11",
                             {QStringLiteral("SRS-WOW"), QStringLiteral("Enregistrement"),
                              QStringLiteral("Dossier suivant"), QStringLiteral("Saut 10 titres"),
                              QStringLiteral("recule 6 secondes"), QStringLiteral("avance 6 secondes")},
                             120, 360, 240, 1935, 375);  // all as wide as the longest captions
  bindIndexField(Option11, field::indice_abrec, true);

  Frame8 = makeFrame(this, "Frame8", QStringLiteral("Contraste"), twipsRect(2280, 3840, 2175, 2895));
  VScroll2 = place(new LevelScrollBar(0, kMaxContrast, Frame8), "VScroll2", twipsRect(240, 360, 375, 2055));
  VScroll2->setLevel(5);
  VScroll2->setAccessibleName(QStringLiteral("Contraste"));
  Label1 = makeValueLabel(Frame8, "Label1", twipsRect(240, 2520, 375, 255));
  connect(VScroll2, &LevelScrollBar::levelChanged, this, [this](int value) {
    Label1->setText(QString::number(value));
    warnUnsaved();
    tab_reglages.encodeContrast(value);
  });
}

}  // namespace ovaro
