// fuzz_settings_file: any bytes (0 to 1000) as the player's settings.dat,
// through "lire ovaro": the read, the whole loader and the edit handlers its
// control changes set off.
//
// Each input starts from a known window: presetList on a preset (or on a typed
// name that is no preset) and a clean file loaded, chosen by the input's
// first two bytes, which no field covers. Then the input is loaded, and
// what the loader leaves is checked against the bytes it read:
// - a failed read (over 800 bytes) changes no cell and no control, and says so;
// - every byte that no field covers is the file's (or, past the file's end,
//   the one the image held);
// - each control shows its field, or its fallback when the field is out of
//   range, within its own range, and the image holds what its handler wrote
//   where the control moved and the file's bytes where it did not;
// - one message per bad value, the write switch off after any.
#include "fuzz_window.h"
#include "messages.h"
#include "settings_text/frequency_text.h"
#include "support/settings_files.h"

#include <QLocale>
#include <QTest>

#include <cstdint>
#include <iterator>
#include <optional>
#include <tuple>

using namespace ovaro;
using ovaro::fuzz::check;

namespace {

constexpr int kMaxInput = 1000;

// Everything a load may change on screen.
struct Controls {
  std::array<int, kOptionGroupCount> selected{};
  std::array<int, kBands> bands{};
  int contrast = 0, trubass = 0, sound3d = 0;
  QStringList texts;  // the 20 FM boxes, then every value label and the status line
  int preset = 0;
  bool writeEnabled = false;

  explicit Controls(SettingsWindow& w) {
    for (std::size_t g = 0; g < selected.size(); ++g)
      selected[g] = w.optionGroup(optionGroups()[g].field)->selected();
    for (int b = 0; b < kBands; ++b) bands[b] = w.equalizer.bandSliders[b]->level();
    contrast = w.general.contrastSlider->level();
    trubass = w.srs.trubassSlider->level();
    sound3d = w.srs.sound3dSlider->level();
    for (QLineEdit* box : w.fm.boxes) texts << box->text();
    for (QLabel* label : w.equalizer.bandValues) texts << label->text();
    texts << w.general.contrastValue->text() << w.srs.trubassValue->text() << w.srs.sound3dValue->text()
          << w.statusLine->text();
    preset = w.chosenPreset();
    writeEnabled = w.writePlayerButton->isEnabled();
  }
  bool operator==(const Controls& o) const {
    return selected == o.selected && bands == o.bands && contrast == o.contrast && trubass == o.trubass &&
           sound3d == o.sound3d && texts == o.texts && preset == o.preset && writeEnabled == o.writeEnabled;
  }
};

fuzz::FuzzWindow* window = nullptr;  // the process's window
// Clean files, 800 bytes long (so that every cell but 800 is known before an
// input loads). The first one has every control at its fallback.
std::array<QByteArray, 8> baseFiles;

QByteArray baseFile(unsigned seed) {
  SettingsImage image;
  image.load(test::cleanSettingsFile(seed) + test::patternBytes(kMaxReadBytes - kFileSize, seed));
  if (seed == 0) {
    for (const IndexField& f : kIndexFields) image.setIndex(f, 0);
    image.encodeContrast(5);
    image.encodeLevel(field::sound3dLevel, 5);
    image.encodeLevel(field::trubassLevel, 5);
  }
  QByteArray bytes = image.fileBytes();
  for (int k = kFileSize; k < kMaxReadBytes; ++k) bytes += static_cast<char>(image[k]);
  return bytes;
}

// Puts presetList on preset p as a click on the entry does, or, for p = kPresets,
// leaves it on a typed name that chooses no preset.
void choosePreset(SettingsWindow& w, int p) {
  if (p < kPresets) {
    w.equalizer.presetList->setCurrentIndex(p);
    w.equalizer.presetList->setEditText(w.equalizer.presetList->itemText(p));
    check(w.chosenPreset() == p, "the preset list does not choose the preset", p);
    return;
  }
  w.equalizer.presetList->setEditText(w.equalizer.presetList->itemText(w.equalizer.presetList->currentIndex()));
  QTest::keyClick(w.equalizer.presetList->lineEdit(), Qt::Key_Z);
  check(w.chosenPreset() == -1, "a typed name chose a preset");
}

void load(fuzz::FuzzWindow& w, const QByteArray& file) {
  w.platform().playerBytes = file;
  w->reloadButton->click();  // "lire ovaro"
}

bool sameBytes(const SettingsImage& image, const SettingsImage& source, int offset, int count) {
  for (int i = offset; i < offset + count; ++i)
    if (image[i] != source[i]) return false;
  return true;
}

void checkFailedRead(SettingsWindow& w, const QStringList& messages, const SettingsImage& before,
                     const Controls& shown) {
  check(w.image() == before, "a failed read changed the image");
  Controls after(w);
  check(!after.writeEnabled, "a failed read left the write on");
  after.writeEnabled = shown.writeEnabled;
  check(after == shown, "a failed read changed a control or the status line");
  check(messages == QStringList{text::kReadFailed}, "a failed read gave other messages");
}

// What a load that read the file must leave, page by page. Each part counts
// the bad values it found, which the loader must have told one by one.
class LoadCheck {
 public:
  LoadCheck(SettingsWindow& w, const SettingsImage& before, const Controls& shown, const QByteArray& file)
      : w_(w), image_(w.image()), source_(before), shown_(shown) {
    // What the read put in the image, before any handler ran.
    check(source_.load(file), "an accepted file does not load");
  }

  void run(const QStringList& messages) {
    uncoveredBytes();
    optionGroupsShown();
    contrastShown();
    srsLevelsShown();
    bandsShown();
    fmBoxesShown();
    rangesKept();
    check(messages.size() == faults_, "not one message per bad value", messages.size());
    check(!messages.contains(text::kReadFailed), "an accepted file was told as unreadable");
    check(w_.statusLine->text() == text::kFileLoaded, "the status line does not say the file is loaded");
    if (faults_ > 0 || writeOff_) check(!w_.writePlayerButton->isEnabled(), "a bad value left the write on");
    if (!shown_.writeEnabled) check(!w_.writePlayerButton->isEnabled(), "a load switched the write on again");
  }

 private:
  void uncoveredBytes() {
    for (int k = 0; k < kImageCells; ++k)
      if (!coveredByField(k)) check(image_[k] == source_[k], "a byte no field covers changed", k);
  }

  void optionGroupsShown() {
    for (std::size_t g = 0; g < optionGroups().size(); ++g) {
      const IndexField field = optionGroups()[g].field;
      const OptionArray* array = w_.optionGroup(field);
      int checked = 0;
      for (int i = 0; i < array->count(); ++i) checked += array->button(i)->isChecked() ? 1 : 0;
      check(checked == 1, "an option group without exactly one selected button", field.offset);
      check(array->count() == field.maxIndex + 1, "an option group lost a button", field.offset);
      const int stored = source_.index(field);
      if (stored < array->count()) {  // the accepted range is exactly the group's buttons
        check(array->selected() == stored, "an option group does not show its field", field.offset);
        check(image_[field.offset] == stored, "a valid index field changed", field.offset);
        continue;
      }
      ++faults_;
      check(array->selected() == 0, "an out-of-range index field is not shown as button 0", field.offset);
      // Button 0 writes 0 only if it had to move.
      check(image_[field.offset] == (shown_.selected[g] == 0 ? stored : 0), "the fallback wrote the wrong index",
            field.offset);
    }
  }

  void contrastShown() {
    const std::optional<int> contrast = source_.contrast();
    if (!contrast) {
      ++faults_;
      writeOff_ = true;
    }
    const int expected = contrast.value_or(kMiddleLevel);
    check(w_.general.contrastSlider->level() == expected, "the contrast slider does not show the file",
          source_[field::contrast]);
    check(w_.general.contrastValue->text() == QString::number(expected),
          "the contrast value does not show the contrast");
    check(image_[field::contrast] == (expected == shown_.contrast ? source_[field::contrast] : 10 * expected),
          "the contrast byte is neither the file's nor the slider's", source_[field::contrast]);
  }

  void srsLevelsShown() {
    const std::tuple<LevelField, LevelScrollBar*, QLabel*, int> levels[] = {
        {field::trubassLevel, w_.srs.trubassSlider, w_.srs.trubassValue, shown_.trubass},
        {field::sound3dLevel, w_.srs.sound3dSlider, w_.srs.sound3dValue, shown_.sound3d}};
    for (const auto& [f, slider, label, before] : levels) {
      const std::optional<int> level = source_.level(f);
      if (!level) writeOff_ = true;
      const int expected = level.value_or(kMiddleLevel);
      check(slider->level() == expected, "an SRS slider does not show its level", f.offset);
      check(label->text() == QString::number(expected), "an SRS label does not show its slider", f.offset);
      if (expected == before) {
        check(sameBytes(image_, source_, f.offset, 3), "an SRS level changed with its slider still", f.offset);
      } else {
        const auto& row = kLevelCodes[static_cast<std::size_t>(expected)];
        for (int i = 0; i < 3; ++i) check(image_[f.offset + i] == row[i], "an SRS level is not its row", f.offset);
      }
    }
  }

  void bandsShown() {
    const int preset = w_.chosenPreset();
    check(preset == shown_.preset, "the load changed the chosen preset", preset);
    for (int p = 0; p < kPresets; ++p)
      for (int b = 0; b < kBands; ++b) {
        const int at = gainOffset(p, b);
        check(image_[at] == source_[at], "the low byte of a gain changed", at);  // every rewrite keeps it
        if (p == preset)
          bandShown(p, b);
        else
          check(sameBytes(image_, source_, at, 3), "a gain of a preset not shown changed", at);
      }
    if (preset < 0)
      for (int b = 0; b < kBands; ++b)
        check(w_.equalizer.bandSliders[b]->level() == shown_.bands[b], "with no preset chosen a band slider moved",
              b);
  }

  void bandShown(int p, int b) {
    const int at = gainOffset(p, b);
    const int gain = source_.gain(p, b);
    const bool fits = gain >= kMinGain && gain <= kMaxGain;
    if (!fits) {
      ++faults_;
      writeOff_ = true;
    }
    check(w_.equalizer.bandSliders[b]->level() == qBound(kMinGain, gain, kMaxGain),
          "a band slider does not show its gain", at);
    check(w_.equalizer.bandValues[b]->text() == QString::number(gain), "a band label does not show the stored gain",
          at);
    if (!fits || qBound(kMinGain, gain, kMaxGain) == shown_.bands[b]) {
      check(sameBytes(image_, source_, at, 3), "a gain changed with its slider still", at);
      return;
    }
    SettingsImage canonical = source_;
    canonical.encodeGain(p, b, gain);
    check(sameBytes(image_, canonical, at, 3), "a band's handler stored another gain", at);
  }

  void fmBoxesShown() {
    const QString separator = QLocale::system().decimalPoint();
    for (int k = 0; k < kFmSlots; ++k) {
      check(w_.fm.boxes[k]->text() == formatFrequency(source_.frequency(k), separator),
            "an FM box does not show its frequency", k);
      check(sameBytes(image_, source_, frequencyOffset(k), kFmSlotSize), "the load changed an FM slot", k);
    }
    for (int k = kFmSlots; k < kFmBoxes; ++k)
      check(w_.fm.boxes[k]->text() == shown_.texts[k], "the load changed an FM box beyond J", k);
  }

  void rangesKept() {
    for (LevelScrollBar* slider : {w_.general.contrastSlider, w_.srs.trubassSlider, w_.srs.sound3dSlider})
      check(slider->level() >= 0 && slider->level() <= 10, "a slider beyond 0..10", slider->level());
    for (LevelScrollBar* slider : w_.equalizer.bandSliders)
      check(slider->level() >= kMinGain && slider->level() <= kMaxGain, "a band slider beyond -12..20",
            slider->level());
    for (int p = 0; p < kPresets; ++p)
      for (int b = 0; b < kBands; ++b)
        check(w_.builtInGain(p, b) == kBuiltInGains[p][b], "the built-in gains are not the player's", p);
  }

  SettingsWindow& w_;
  const SettingsImage& image_;
  SettingsImage source_;
  const Controls& shown_;
  int faults_ = 0;         // bad values the loader must report
  bool writeOff_ = false;  // bad values it switches the write off for without a message
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::startApplication(argc, argv, kMaxInput);
  for (std::size_t i = 0; i < baseFiles.size(); ++i) baseFiles[i] = baseFile(unsigned(i));
  window = &fuzz::startWindow(test::cleanSettingsFile(1));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return -1;
  const QByteArray file(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  fuzz::FuzzWindow& w = *window;
  // A known starting point, chosen by the first two bytes (no field covers them).
  const int preset = (size > 0 ? data[0] : 0) % (kPresets + 1);
  const std::size_t base = (size > 1 ? data[1] : 0) % baseFiles.size();
  choosePreset(w.window(), qMin(preset, kPresets - 1));
  load(w, baseFiles[base]);
  if (preset == kPresets) choosePreset(w.window(), preset);
  check(w->statusLine->text() == text::kFileLoaded, "a clean file did not load");

  const SettingsImage before = w->image();
  const Controls shown(w.window());
  w.platform().messages.clear();
  load(w, file);
  if (size > kMaxReadBytes)
    checkFailedRead(w.window(), w.platform().messages, before, shown);
  else
    LoadCheck(w.window(), before, shown, file).run(w.platform().messages);
  return 0;
}
