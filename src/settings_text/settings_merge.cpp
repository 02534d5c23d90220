#include "settings_merge.h"

#include "image/fields.h"

namespace ovaro {

SettingsMerge mergeSettings(QByteArrayView base, QByteArrayView mine, QByteArrayView theirs) {
  // The separator is the same for all three, so it changes no comparison.
  const QString separator = QStringLiteral(",");
  const SettingsReport baseReport = reportSettings(base, separator);
  const SettingsReport mineReport = reportSettings(mine, separator);
  const SettingsReport theirReport = reportSettings(theirs, separator);
  SettingsMerge merge;
  if (!baseReport.error.isEmpty() || !mineReport.error.isEmpty() || !theirReport.error.isEmpty()) return merge;
  merge.bytes = theirReport.fileBytes;
  // Every report has the same entries, in the same order: each is made of
  // whatever bytes the file holds.
  for (qsizetype i = 0; i < mineReport.entries.size(); ++i) {
    const SettingEntry& ours = mineReport.entries[i];
    const SettingEntry& before = baseReport.entries[i];
    const SettingEntry& now = theirReport.entries[i];
    Q_ASSERT(before.key() == ours.key() && now.key() == ours.key());
    const QString value = ours.shownValue();
    if (value == before.shownValue() || value == now.shownValue()) continue;
    for (int offset : ours.offsets) merge.bytes[offset] = mineReport.fileBytes[offset];
    merge.written << ours.key();
    if (now.shownValue() != before.shownValue()) merge.conflicts << ours.key();
  }
  return merge;
}

}  // namespace ovaro
