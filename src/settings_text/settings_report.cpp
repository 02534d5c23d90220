#include "settings_report.h"

#include "frequency_text.h"
#include "image/settings_image.h"
#include "messages.h"
#include "option_groups.h"

#include <QTextStream>

#include <optional>

namespace ovaro {
namespace {

// The three bytes from offset on.
QList<int> threeBytes(int offset) { return {offset, offset + 1, offset + 2}; }

// Builds the entries of one report and remembers whether any value was refused.
class Report {
 public:
  Report(const SettingsImage& image, const QString& separator) : image_(image), separator_(separator) {}

  void entry(Page page, const QString& label, const QString& value, QList<int> offsets) {
    entries << SettingEntry{page, label, value, {}, std::move(offsets)};
  }
  // A value the window refuses, as the file holds it, and what the window says of it.
  void refused(Page page, const QString& label, const QString& stored, const QString& message, QList<int> offsets) {
    entries << SettingEntry{page, label, stored, message, std::move(offsets)};
    valid = false;
  }

  void optionGroupsOf(Page page) {
    for (const OptionGroupInfo& group : optionGroups()) {
      if (group.page != page) continue;
      // The FM page's buttons have no caption: the row letter beside them names the preset.
      const QString& label =
          group.field.offset == field::fmPreset.offset ? kFmPresetChoiceCaption : group.frameCaption;
      const int stored = image_.index(group.field);
      if (SettingsImage::isValid(group.field, stored))
        entry(page, label, group.captions[stored], {group.field.offset});
      else
        refused(page, label, QString::number(stored), group.outOfRange, {group.field.offset});
    }
  }

  void contrast() {
    if (const std::optional<int> value = image_.contrast()) {
      entry(Page::General, kContrastCaption, QString::number(*value), {field::contrast});
      return;
    }
    // The byte holds ten times the slider's value: 101 is 10,1.
    const int byte = image_[field::contrast];
    refused(Page::General, kContrastCaption, QString::number(byte / 10) + separator_ + QString::number(byte % 10),
            text::kContrastOutOfRange, {field::contrast});
  }

  void fmFrequencies() {
    // As the boxes show them; like the window, the report leaves judging
    // them to the validation of the boxes.
    const QStringList& rows = optionGroupInfo(field::fmPreset).captions;
    for (int k = 0; k < kFmSlots; ++k)
      entry(Page::Fm, rows[k], formatFrequency(image_.frequency(k), separator_), threeBytes(frequencyOffset(k)));
  }

  void gains() {
    for (int p = 0; p < kPresets; ++p) {
      for (int b = 0; b < kBands; ++b) {
        const QString label = presetNames()[p] + QStringLiteral(", ") + bandNames()[b];
        const int gain = image_.gain(p, b);
        if (gain >= kMinGain && gain <= kMaxGain)
          entry(Page::Equalizer, label, QString::number(gain), threeBytes(gainOffset(p, b)));
        else
          refused(Page::Equalizer, label, QString::number(gain),
                  text::gainOutOfRange(presetNames()[p], bandNames()[b], gain), threeBytes(gainOffset(p, b)));
      }
    }
  }

  void level(LevelField field, const QString& caption) {
    if (const std::optional<int> level = image_.level(field)) {
      entry(Page::Srs, caption, QString::number(*level), threeBytes(field.offset));
      return;
    }
    // The 24-bit code the three bytes hold, as the table of level codes writes them.
    const int code = image_[field.offset] + 256 * image_[field.offset + 1] + 65536 * image_[field.offset + 2];
    refused(Page::Srs, caption, QStringLiteral("0x%1").arg(QString::number(code, 16).toUpper(), 6, QLatin1Char('0')),
            text::kUnknownLevelCode, threeBytes(field.offset));
  }

  QList<SettingEntry> entries;
  bool valid = true;

 private:
  const SettingsImage& image_;
  const QString separator_;
};

}  // namespace

QString SettingKey::name() const { return pageCaption(page) + QStringLiteral(", ") + label; }

QString SettingEntry::shownValue() const { return refused() ? value + QStringLiteral(" — ") + refusal : value; }

QString SettingEntry::line() const { return key().name() + QStringLiteral(" : ") + shownValue(); }

QStringList SettingsReport::lines() const {
  QStringList lines = warnings;
  lines.reserve(warnings.size() + entries.size());
  for (const SettingEntry& entry : entries) lines << entry.line();
  return lines;
}

QStringList SettingsReport::refusedLines() const {
  QStringList lines;
  for (const SettingEntry& entry : entries)
    if (entry.refused()) lines << entry.line();
  return lines;
}

const SettingEntry* SettingsReport::find(const SettingKey& key) const {
  for (const SettingEntry& entry : entries)
    if (entry.page == key.page && entry.label == key.label) return &entry;
  return nullptr;
}

SettingsReport reportSettings(QByteArrayView fileBytes, const QString& decimalSeparator) {
  SettingsImage image;
  if (!image.load(fileBytes)) return {1, {}, {}, {}, text::kReadFailed, text::kLongerThanAnyImage};

  Report report(image, decimalSeparator);
  // What start-up says of a player's file of another length; the rest is
  // read as the window reads it.
  const bool rightLength = fileBytes.size() == kFileSize;
  QStringList warnings;
  if (!rightLength) warnings << text::wrongLength(fileBytes.size()) << text::kPlayerNotRecognised;
  // Page by page, in the order of their buttons.
  report.optionGroupsOf(Page::General);
  report.contrast();
  report.fmFrequencies();
  report.optionGroupsOf(Page::Fm);
  report.optionGroupsOf(Page::Parameters);
  report.optionGroupsOf(Page::Equalizer);
  report.gains();
  report.level(field::trubassLevel, kTrubassCaption);
  report.level(field::sound3dLevel, kSound3dCaption);
  report.optionGroupsOf(Page::Srs);
  return {rightLength && report.valid ? 0 : 1, warnings, report.entries, image.fileBytes(), {}, {}};
}

SettingsReport reportSettingsFile(Platform& platform, const QString& path, const QString& decimalSeparator) {
  QByteArray bytes;
  // One byte more than an image holds tells an over-long file without reading it whole.
  if (const FileResult read = platform.readFile(path, kMaxReadBytes + 1, bytes); !read)
    return {1, {}, {}, {}, {}, read.reason};
  return reportSettings(bytes, decimalSeparator);
}

void tellUnreadable(const SettingsReport& report, const QString& path, QTextStream& err) {
  if (!report.error.isEmpty()) err << report.error << '\n';
  err << text::shownPath(path) << QStringLiteral(" : ") << report.reason << '\n';
  err.flush();
}

int printSettings(Platform& platform, const QString& path, QTextStream& out, QTextStream& err) {
  const SettingsReport report = reportSettingsFile(platform, path, fmBoxSeparator());
  if (!report.reason.isEmpty()) {
    tellUnreadable(report, path, err);
    return report.status;
  }
  for (const QString& line : report.lines()) out << line << '\n';
  out.flush();
  return report.status;
}

}  // namespace ovaro
