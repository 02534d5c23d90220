// "WOW-SRS-3D": TruBass and 3D levels, headphone type, focus.
#include "form1.h"

#include "layout.h"

namespace ovaro {

void Form1::buildSrsPage() {
  // A level slider with its value label, centred in its frame.
  auto levelSlider = [](QGroupBox* frame, const char* name, const char* labelName, QLabel*& label) {
    const int left = (frame->width() * 15 - 375) / 2;
    auto* slider = place(new LevelScrollBar(0, kMaxLevel, frame), name, twipsRect(left, 360, 375, 2655));
    slider->setLevel(5);
    slider->setAccessibleName(frame->title());
    label = makeValueLabel(frame, labelName, twipsRect(left, 3120, 375, 255));
    return slider;
  };

  Frame11 = makeFrame(srs, "Frame11", QStringLiteral("True bass"), twipsRect(120, 240, 2055, 3615));
  VScroll3 = levelSlider(Frame11, "VScroll3", "Label15", Label15);
  connect(VScroll3, &LevelScrollBar::levelChanged, this, [this](int level) {
    Label15->setText(QString::number(level));
    tab_reglages.encodeLevel(field::niveau_trubass, level);
  });

  Frame12 = makeFrame(srs, "Frame12", QStringLiteral("Son 3D"), twipsRect(2160, 240, 2295, 3615));
  VScroll4 = levelSlider(Frame12, "VScroll4", "Label17", Label17);
  connect(VScroll4, &LevelScrollBar::levelChanged, this, [this](int level) {
    Label17->setText(QString::number(level));
    tab_reglages.encodeLevel(field::niveau_3d, level);
  });

  Frame7 = makeFrame(srs, "Frame7", QStringLiteral("Type d'écouteurs"), twipsRect(4440, 240, 2295, 3615));
  Option9 = makeOptionArray(Frame7, "Option9",
                            {QStringLiteral("Mini écouteurs"), QStringLiteral("Ecouteurs"), QStringLiteral("Casque"),
                             QStringLiteral("Baffles"), QStringLiteral("Enceintes"),
                             QStringLiteral("Grandes enceintes")},
                            120, 360, 360, 2055);
  bindIndexField(Option9, field::indice_ecouteurs, true);

  Frame10 = makeFrame(srs, "Frame10", QStringLiteral("Focus"), twipsRect(120, 3960, 6495, 975));
  Option10 = new OptionArray(QStringLiteral("Option10"), Frame10);
  Option10->add(place(new QRadioButton(QStringLiteral("graves"), Frame10), "", twipsRect(600, 480, 1815, 255)));
  Option10->add(place(new QRadioButton(QStringLiteral("Aigües"), Frame10), "", twipsRect(3720, 480, 1815, 255)));
  Option10->select(0);
  bindIndexField(Option10, field::indice_focus, false);  // the focus leaves the status line alone
}

}  // namespace ovaro
