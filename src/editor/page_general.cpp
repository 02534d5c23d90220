// The home page: the A<>B-Rec key and the display contrast.
#include "settings_window.h"

#include "layout.h"
#include "messages.h"

namespace ovaro {

void SettingsWindow::buildGeneralPage() {
  general.abRecFrame = makeFrame(clientArea, "Frame13", QStringLiteral("A<>B-Rec"), twipsRect(0, 3840, 2295, 2895));
  general.abRecGroup = makeOptionArray(general.abRecFrame, optionGroupInfo(field::abRecKey), 120, 360, 240, 1935,
                                       375);  // all as wide as the longest captions

  general.contrastFrame = makeFrame(clientArea, "Frame8", kContrastCaption, twipsRect(2280, 3840, 2175, 2895));
  general.contrastSlider =
      place(new LevelScrollBar(0, kMaxContrast, general.contrastFrame), "VScroll2", twipsRect(240, 360, 375, 2055));
  general.contrastSlider->setLevel(kMiddleLevel);
  general.contrastSlider->setAccessibleName(kContrastCaption);
  general.contrastValue = makeValueLabel(general.contrastFrame, "Label1", twipsRect(240, 2520, 375, 255));
  connect(general.contrastSlider, &LevelScrollBar::levelChanged, this, [this](int value) {
    const EditStep step(*this);
    general.contrastValue->setText(QString::number(value));
    warnUnsaved();
    image_.encodeContrast(value);
  });
}

void SettingsWindow::loadContrast() {
  if (const std::optional<int> contrast = image_.contrast()) {
    general.contrastSlider->setLevel(*contrast);
    return;
  }
  general.contrastSlider->setLevel(kMiddleLevel);
  refuseValue(text::kContrastOutOfRange);
}

}  // namespace ovaro
