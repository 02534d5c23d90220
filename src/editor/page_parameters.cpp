// "Paramètres": repeat mode, recording quality, title scroll speed,
// automatic power-off, backlight time-out, USB mode.
#include "settings_window.h"

#include "layout.h"

namespace ovaro {

void SettingsWindow::buildParametersPage() {
  // Where each group stands; its captions and its field come from optionGroups().
  struct Placement {
    QGroupBox*& frame;
    const char* frameName;
    QRect geometry;
    OptionArray*& group;
    IndexField field;
    int top, pitch;
  };
  const Placement placements[] = {
      {repeatModeFrame, "Frame2", twipsRect(0, 240, 2295, 2535), repeatModeGroup, field::repeatMode, 360, 240},
      {recordingQualityFrame, "Frame3", twipsRect(2280, 240, 2295, 2535), recordingQualityGroup,
       field::recordingQuality, 360, 240},
      {scrollSpeedFrame, "Frame4", twipsRect(4560, 240, 2295, 2535), scrollSpeedGroup, field::scrollSpeed, 360, 240},
      {autoOffFrame, "Frame5", twipsRect(0, 2760, 2295, 2295), autoOffGroup, field::autoOff, 360, 240},
      {backlightFrame, "Frame1", twipsRect(2280, 2760, 2295, 2295), backlightGroup, field::backlight, 240, 240},
      {usbModeFrame, "Frame6", twipsRect(4560, 2760, 2295, 2295), usbModeGroup, field::usbMode, 240, 360},
  };
  for (const Placement& p : placements) {
    const OptionGroupInfo& info = optionGroupInfo(p.field);
    p.frame = makeFrame(parametersPage, p.frameName, info.frameCaption, p.geometry);
    p.group = makeOptionArray(p.frame, info, 120, p.top, p.pitch, 2055);
  }
}

}  // namespace ovaro
