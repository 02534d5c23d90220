// "Paramètres": repeat mode, recording quality, title scroll speed,
// automatic power-off, backlight time-out, USB mode.
#include "settings_window.h"

#include "layout.h"

namespace ovaro {

void SettingsWindow::buildParametersPage() {
  // Where each group stands; its captions and its field come from optionGroups().
  // Three columns inside the page's border, neighbours sharing their edge;
  // the third is the widest, for "Vitesse défilement des titres".
  constexpr int kLeft[] = {45, 2190, 4350};
  constexpr int kWidth[] = {2160, 2175, 2460};
  constexpr int kSecondRow = kPageTop + 2520;
  struct Placement {
    QGroupBox*& frame;
    const char* frameName;
    int column, top, height;
    OptionArray*& group;
    IndexField field;
    int pitch;
  };
  const Placement placements[] = {
      {parameters.repeatModeFrame, "Frame2", 0, kPageTop, 2535, parameters.repeatModeGroup, field::repeatMode, 240},
      {parameters.recordingQualityFrame, "Frame3", 1, kPageTop, 2535, parameters.recordingQualityGroup,
       field::recordingQuality, 240},
      {parameters.scrollSpeedFrame, "Frame4", 2, kPageTop, 2535, parameters.scrollSpeedGroup, field::scrollSpeed,
       240},
      {parameters.autoOffFrame, "Frame5", 0, kSecondRow, 2295, parameters.autoOffGroup, field::autoOff, 240},
      {parameters.backlightFrame, "Frame1", 1, kSecondRow, 2295, parameters.backlightGroup, field::backlight, 240},
      {parameters.usbModeFrame, "Frame6", 2, kSecondRow, 2295, parameters.usbModeGroup, field::usbMode, 360},
  };
  for (const Placement& p : placements) {
    const OptionGroupInfo& info = optionGroupInfo(p.field);
    p.frame = makeFrame(parameters.page, p.frameName, info.frameCaption,
                        twipsRect(kLeft[p.column], p.top, kWidth[p.column], p.height));
    // The buttons start under the caption and end short of the right border.
    p.group = makeOptionArray(p.frame, info, 120, 360, p.pitch, kWidth[p.column] - 180);
  }
}

}  // namespace ovaro
