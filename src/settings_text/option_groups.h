// The option groups of the window, one row each: which field a group edits,
// its buttons, what the loader says of a stored index beyond them, and
// whether a change warns that it is not yet written. One row for each index
// field of fields.h (kIndexFields), checked when the table is first used.
// The window binds every group from this table (by its object name, on the
// page that placed it), the loader checks them in its order, the settings
// report names them from it, and the tests walk it. Beside it, the other
// names the pages give their settings (the pages themselves, the sliders'
// frames, the presets and bands of the equalizer): the window and the
// settings report both take them from here.
#pragma once

#include "image/fields.h"

#include <QString>
#include <QStringList>

#include <array>

namespace ovaro {

// The pages of the window, each named by the button that shows it.
enum class Page { General, Fm, Parameters, Equalizer, Srs };
// The caption of the button that shows the page.
QString pageCaption(Page page);

struct OptionGroupInfo {
  const char* name;  // the group's object name; its buttons are name_0, name_1, ...
  Page page;
  QString frameCaption;  // the frame (or heading) the group stands in
  IndexField field;      // the byte the group edits: 0 .. field.maxIndex, one button each
  QStringList captions;  // by index; the FM rows show theirs as row letters beside the buttons
  QString outOfRange;    // the loader's message for a stored index beyond the buttons
  bool warns;            // a change shows the unsaved-change warning
};

inline constexpr int kOptionGroupCount = int(kIndexFields.size());

// In the order the loader checks them.
const std::array<OptionGroupInfo, kOptionGroupCount>& optionGroups();
// The row of the group that edits this field.
const OptionGroupInfo& optionGroupInfo(IndexField field);

// The frames of the three sliders: the contrast on the home page, the two
// SRS levels on "WOW-SRS-3D".
inline const QString kContrastCaption = QStringLiteral("Contraste");
inline const QString kTrubassCaption = QStringLiteral("True bass");
inline const QString kSound3dCaption = QStringLiteral("Son 3D");
// What the FM page's (disabled) option buttons show: the preset the player has selected.
inline const QString kFmPresetChoiceCaption = QStringLiteral("Préréglage choisi sur l'ovaro");
// The eleven presets of the equalizer as its preset list names them.
const QStringList& presetNames();
// The five bands as the labels above their sliders name them, lowest first.
const QStringList& bandNames();

}  // namespace ovaro
