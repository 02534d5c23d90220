/*
 * Compares two settings files through their reports, sorting differing bytes into three kinds:
 * those behind a changed value, those of a setting that still reads the same, and those no setting
 * covers. The raw-byte overload only builds the reports and hands them on.
 */
#include "settings_comparison.h"

#include "image/fields.h"

#include <QHash>

#include <array>

namespace ovaro {

SettingsComparison compareSettings(QByteArrayView a, QByteArrayView b, const QString& decimalSeparator) {
  return compareSettings(reportSettings(a, decimalSeparator), reportSettings(b, decimalSeparator));
}

SettingsComparison compareSettings(const SettingsReport& a, const SettingsReport& b) {
  SettingsComparison comparison{a, b, {}, 0};
  // A report with an error carries no file bytes, so the indexing below would run past the end.
  if (!comparison.comparable()) return comparison;
  const SettingsReport& reportA = comparison.a;
  const SettingsReport& reportB = comparison.b;

  // Each setting by its key; one that only one report has differs from nothing.
  QHash<SettingKey, const SettingEntry*> inB;
  inB.reserve(reportB.entries.size());
  for (const SettingEntry& entry : reportB.entries) inB.insert(entry.key(), &entry);
  std::array<bool, kFileSize> covered{};
  auto cover = [&covered](const SettingEntry& entry) {
    for (int offset : entry.offsets) covered[static_cast<std::size_t>(offset)] = true;
  };
  auto differingBytes = [&](const SettingEntry& entry) {
    int count = 0;
    for (int offset : entry.offsets) count += reportA.fileBytes[offset] != reportB.fileBytes[offset] ? 1 : 0;
    return count;
  };
  for (const SettingEntry& entry : reportA.entries) {
    cover(entry);
    // Taking the entry out leaves in inB only what A lacks, which the loop over B then reports.
    const SettingEntry* other = inB.take(entry.key());
    const QString valueA = entry.shownValue();
    const QString valueB = other ? other->shownValue() : QString();
    // Equal text can hide unequal bytes, such as a gain's high ones, so they are counted here.
    if (other && valueA == valueB)
      comparison.unreadSettingBytes += differingBytes(entry);
    else
      comparison.differences << SettingDifference{entry.key(), valueA, valueB, entry.offsets};
  }
  for (const SettingEntry& entry : reportB.entries) {
    cover(entry);
    if (inB.contains(entry.key()))
      comparison.differences << SettingDifference{entry.key(), {}, entry.shownValue(), entry.offsets};
  }

  // Needs both loops done, so that covered holds the offsets of either report.
  for (int offset = 0; offset < kFileSize; ++offset)
    if (!covered[static_cast<std::size_t>(offset)] && reportA.fileBytes[offset] != reportB.fileBytes[offset])
      ++comparison.uncoveredBytes;
  return comparison;
}

}  // namespace ovaro
