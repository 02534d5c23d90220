#include "option_groups.h"

#include "messages.h"

#include <algorithm>
#include <cassert>

namespace ovaro {
namespace {

QStringList rowLetters() {
  QStringList letters;
  for (int k = 0; k < kFmBoxes; ++k) letters << QString(QChar(u'A' + k));
  return letters;
}

// The table holds one group for each index field, with one caption for
// each index; a table that does not is a fault of the program, which
// stops here at its first use, in every build.
void checkTable(const std::array<OptionGroupInfo, kOptionGroupCount>& groups) {
  for (const IndexField& f : kIndexFields) {
    const auto edits = [&f](const OptionGroupInfo& group) { return group.field.offset == f.offset; };
    const auto count = std::count_if(groups.begin(), groups.end(), edits);
    if (count != 1) qFatal("option groups: %d rows edit the byte at offset %d", int(count), f.offset);
    const OptionGroupInfo& group = *std::find_if(groups.begin(), groups.end(), edits);
    if (group.name == nullptr || group.field.maxIndex != f.maxIndex || group.captions.size() != f.maxIndex + 1)
      qFatal("option groups: the row of offset %d does not have one caption per index", f.offset);
  }
}

}  // namespace

QString pageCaption(Page page) {
  switch (page) {
    case Page::General: return QStringLiteral("Général");
    case Page::Fm: return QStringLiteral("Fréquences FM");
    case Page::Parameters: return QStringLiteral("Paramètres");
    case Page::Equalizer: return QStringLiteral("Egaliseur");
    case Page::Srs: return QStringLiteral("WOW-SRS-3D");
  }
  return {};
}

const std::array<OptionGroupInfo, kOptionGroupCount>& optionGroups() {
  static const std::array<OptionGroupInfo, kOptionGroupCount> groups = {{
      {"Option2", Page::Fm, QStringLiteral("Fréquences FM"), field::fmPreset, rowLetters(), text::kFmPresetOutOfRange,
       true},
      {"Option1",
       Page::Equalizer,
       QStringLiteral("Egaliseur actif"),
       field::equalizerMode,
       {QStringLiteral("Normal"), QStringLiteral("Jazz"), QStringLiteral("Pop"), QStringLiteral("Rock"),
        QStringLiteral("Classique"), QStringLiteral("Extrême basse"), QStringLiteral("Techno"),
        QStringLiteral("Dance"), QStringLiteral("Live (concert)"), QStringLiteral("Reggae"),
        QStringLiteral("Personnel"), QStringLiteral("Auto")},
       text::kEqualizerModeOutOfRange,
       true},
      {"Option3",
       Page::Parameters,
       QStringLiteral("Modes répétition"),
       field::repeatMode,
       {QStringLiteral("Normal"), QStringLiteral("Répéter 1"), QStringLiteral("Répéter tout"),
        QStringLiteral("Shuffle"), QStringLiteral("Shuffle répété"), QStringLiteral("Aléatoire répété")},
       text::kRepeatModeOutOfRange,
       true},
      {"Option6",
       Page::Parameters,
       QStringLiteral("extinction automatique"),
       field::autoOff,
       {QStringLiteral("désactivé"), QStringLiteral("1 mn"), QStringLiteral("2 mn"), QStringLiteral("5 mn"),
        QStringLiteral("10 mn")},
       text::kAutoOffOutOfRange,
       true},
      {"Option7",
       Page::Parameters,
       QStringLiteral("Extinction rétroéclairage"),
       field::backlight,
       {QStringLiteral("3 S"), QStringLiteral("5 Sec."), QStringLiteral("10 Sec."), QStringLiteral("20 Sec"),
        QStringLiteral("Toujours allumé"), QStringLiteral("Aucun éclairage")},
       text::kBacklightOutOfRange,
       true},
      {"Option8",
       Page::Parameters,
       QStringLiteral("USB"),
       field::usbMode,
       {QStringLiteral("Ovaro +charge"), QStringLiteral("Clef USB +charge")},
       text::kUsbModeOutOfRange,
       true},
      {"Option4",
       Page::Parameters,
       QStringLiteral("Qualité d'enregistrement"),
       field::recordingQuality,
       {QStringLiteral("8 Khz"), QStringLiteral("11 Khz"), QStringLiteral("16 Khz"), QStringLiteral("22 Khz"),
        QStringLiteral("32 Khz"), QStringLiteral("44 Khz"), QStringLiteral("48 Khz")},
       text::kRecordingQualityOutOfRange,
       true},
      {"Option5",
       Page::Parameters,
       QStringLiteral("Vitesse défilement des titres"),
       field::scrollSpeed,
       {QStringLiteral("X 1"), QStringLiteral("X 2"), QStringLiteral("X 3"), QStringLiteral("X 4"),
        QStringLiteral("X 6"), QStringLiteral("X 8")},
       text::kScrollSpeedOutOfRange,
       true},
      {"Option11",
       Page::General,
       QStringLiteral("A<>B-Rec"),
       field::abRecKey,
       {QStringLiteral("SRS-WOW"), QStringLiteral("Enregistrement"), QStringLiteral("Dossier suivant"),
        QStringLiteral("Saut 10 titres"), QStringLiteral("recule 6 secondes"), QStringLiteral("avance 6 secondes")},
       text::kAbRecKeyOutOfRange,
       true},
      // The focus is the one setting whose change leaves the status line alone.
      {"Option10",
       Page::Srs,
       QStringLiteral("Focus"),
       field::focus,
       {QStringLiteral("graves"), QStringLiteral("Aigües")},
       text::kFocusOutOfRange,
       false},
      {"Option9",
       Page::Srs,
       QStringLiteral("Type d'écouteurs"),
       field::headphones,
       {QStringLiteral("Mini écouteurs"), QStringLiteral("Ecouteurs"), QStringLiteral("Casque"),
        QStringLiteral("Baffles"), QStringLiteral("Enceintes"), QStringLiteral("Grandes enceintes")},
       text::kHeadphonesOutOfRange,
       true},
  }};
  [[maybe_unused]] static const bool checked = (checkTable(groups), true);
  return groups;
}

const OptionGroupInfo& optionGroupInfo(IndexField field) {
  for (const OptionGroupInfo& group : optionGroups())
    if (group.field.offset == field.offset) return group;
  assert(false && "no option group edits this field");
  return optionGroups().front();
}

const QStringList& presetNames() {
  static const QStringList names = {
      QStringLiteral("normal"), QStringLiteral("jazz"),      QStringLiteral("pop"),
      QStringLiteral("rock"),   QStringLiteral("classique"), QStringLiteral("extrème basses"),
      QStringLiteral("techno"), QStringLiteral("danse"),     QStringLiteral("live"),
      QStringLiteral("Reggae"), QStringLiteral("perso")};
  assert(names.size() == kPresets);
  return names;
}

const QStringList& bandNames() {
  static const QStringList names = {QStringLiteral("62"), QStringLiteral("250"), QStringLiteral("1K"),
                                    QStringLiteral("4K"), QStringLiteral("16K")};
  assert(names.size() == kBands);
  return names;
}

}  // namespace ovaro
