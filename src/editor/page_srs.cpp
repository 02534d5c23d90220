// "WOW-SRS-3D": TruBass and 3D levels, headphone type, focus.
#include "settings_window.h"

#include "layout.h"

namespace ovaro {

void SettingsWindow::buildSrsPage() {
  // A level slider with its value label, centred in its frame; each change
  // stores the level's code, and leaves the status line alone.
  auto levelSlider = [this](QGroupBox* frame, const char* name, const char* labelName, QLabel*& label,
                            LevelField field) {
    const int left = (frame->width() * kTwipsPerPixel - 375) / 2;
    auto* slider = place(new LevelScrollBar(0, kMaxLevel, frame), name, twipsRect(left, 360, 375, 2655));
    slider->setLevel(kMiddleLevel);
    slider->setAccessibleName(frame->title());
    label = makeValueLabel(frame, labelName, twipsRect(left, 3120, 375, 255));
    QLabel* value = label;
    connect(slider, &LevelScrollBar::levelChanged, this, [this, value, field](int level) {
      const EditStep step(*this);
      value->setText(QString::number(level));
      image_.encodeLevel(field, level);
    });
    return slider;
  };

  srs.trubassFrame = makeFrame(srs.page, "Frame11", kTrubassCaption, twipsRect(120, kPageTop, 2055, 3615));
  srs.trubassSlider = levelSlider(srs.trubassFrame, "VScroll3", "Label15", srs.trubassValue, field::trubassLevel);
  srs.sound3dFrame = makeFrame(srs.page, "Frame12", kSound3dCaption, twipsRect(2160, kPageTop, 2295, 3615));
  srs.sound3dSlider = levelSlider(srs.sound3dFrame, "VScroll4", "Label17", srs.sound3dValue, field::sound3dLevel);

  const OptionGroupInfo& headphones = optionGroupInfo(field::headphones);
  srs.headphonesFrame = makeFrame(srs.page, "Frame7", headphones.frameCaption, twipsRect(4440, kPageTop, 2295, 3615));
  srs.headphonesGroup = makeOptionArray(srs.headphonesFrame, headphones, 120, 360, 360, 2055);

  // The focus: its two buttons side by side.
  const OptionGroupInfo& focus = optionGroupInfo(field::focus);
  srs.focusFrame = makeFrame(srs.page, "Frame10", focus.frameCaption, twipsRect(120, 3960, 6495, 975));
  srs.focusGroup = makeOptionArray(srs.focusFrame, focus, 600, 480, 0, 1815);
  srs.focusGroup->button(1)->move(twipsToPixels(3720), twipsToPixels(480));
}

void SettingsWindow::loadSrsLevels() {
  // An unknown level code puts the slider in the middle, silently; the value
  // labels are set here too, also where the slider did not move.
  const std::pair<LevelField, LevelScrollBar*> levels[] = {{field::trubassLevel, srs.trubassSlider},
                                                           {field::sound3dLevel, srs.sound3dSlider}};
  for (const auto& [field, slider] : levels) {
    const std::optional<int> level = image_.level(field);
    slider->setLevel(level.value_or(kMiddleLevel));
    if (!level) rejectFile();
  }
  srs.trubassValue->setText(QString::number(srs.trubassSlider->level()));
  srs.sound3dValue->setText(QString::number(srs.sound3dSlider->level()));
}

}  // namespace ovaro
