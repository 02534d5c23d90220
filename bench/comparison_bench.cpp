// Two settings files compared: --compare in-process on two 621-byte files
// apart in every setting and in a few bytes no setting covers, so that its
// output holds a line for every setting.
#include "bench.h"

#include "app/command_line.h"
#include "app/compare_command.h"
#include "settings_text/settings_comparison.h"
#include "support/settings_files.h"

#include <QTemporaryDir>
#include <QTextStream>

namespace ovaro::bench {

void benchComparison(const Sizes& sizes, Report& report) {
  report.heading(QStringLiteral("Comparison: --compare of two %1-byte files apart in every setting").arg(kFileSize));
  QTemporaryDir scratch;
  const QString files[2] = {scratch.filePath(QStringLiteral("a/settings.dat")),
                            scratch.filePath(QStringLiteral("b/settings.dat"))};
  QByteArray contents[2] = {test::contrastingSettingsFile(0), test::contrastingSettingsFile(1)};
  constexpr int kUncovered[] = {0, 500, 616};
  for (int offset : kUncovered) contents[1][offset] = char(0x5A);
  for (int i = 0; i < 2; ++i) test::writeBytes(files[i], contents[i]);
  SystemPlatform platform(scratch.path());
  const QString separator = QStringLiteral(",");

  // The command as main runs it, its output kept in memory; for reference,
  // the two reads alone, and in memory the comparison (what the question
  // before a write does) beside the two reports it is made of.
  QList<double> commands, reads, comparisons, reports;
  QString out, err;
  int status = -1;
  const int warmUp = sizes.smoke ? 1 : 50;
  for (int i = 0; i < warmUp + sizes.comparisonRuns; ++i) {
    out.clear();
    err.clear();
    QTextStream outText(&out), errText(&err);
    const double command =
        millisecondsOf([&] { status = compareSettingsCommand(platform, files[0], files[1], outText, errText); });
    QByteArray read[2];
    const double bothRead = millisecondsOf([&] {
      // A failed read shows in the comparison checked below.
      for (int k = 0; k < 2; ++k) (void)platform.readFile(files[k], kMaxReadBytes + 1, read[k]);
    });
    SettingsComparison comparison;
    const double compared = millisecondsOf([&] { comparison = compareSettings(read[0], read[1], separator); });
    const double reported = millisecondsOf([&] {
      const SettingsReport a = reportSettings(read[0], separator);
      const SettingsReport b = reportSettings(read[1], separator);
      if (a.entries.size() != b.entries.size()) report.fail(QStringLiteral("two reports of unequal length"));
    });
    if (i == 0 && (comparison.differences.size() != comparison.a.entries.size() ||
                   comparison.uncoveredBytes != int(std::size(kUncovered))))
      report.fail(QStringLiteral("the comparison did not find every setting and the three other bytes apart"));
    if (i < warmUp) continue;
    commands << command;
    reads << bothRead;
    comparisons << compared;
    reports << reported;
  }
  // What it printed: every setting, then the count of the other bytes.
  const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (status != kExitDifferent || !err.isEmpty() ||
      lines.size() != reportSettings(contents[0], separator).entries.size() + 1)
    report.fail(QStringLiteral("--compare gave status %1 and %2 lines (%3)").arg(status).arg(lines.size()).arg(err));
  report.add({QStringLiteral("--compare of two files"),
              median(commands),
              QStringLiteral("ms"),
              median(reads),
              QStringLiteral("the two files read alone (Platform::readFile)"),
              {},
              5.0,
              sizes.comparisonRuns});
  report.add({QStringLiteral("compareSettings, in memory"),
              median(comparisons),
              QStringLiteral("ms"),
              median(reports),
              QStringLiteral("the two reportSettings it is made of"),
              {},
              {},
              sizes.comparisonRuns});
}

}  // namespace ovaro::bench
