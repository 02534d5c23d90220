#include "bench.h"

#include "image/settings_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace ovaro::bench {

double median(QList<double> samples) {
  if (samples.isEmpty()) return 0;
  std::sort(samples.begin(), samples.end());
  const qsizetype n = samples.size();
  return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

bool Figure::met() const {
  if (maxRatio && (!floor || *floor <= 0 || value / *floor > *maxRatio)) return false;
  if (maxValue && value >= *maxValue) return false;
  return true;
}

namespace {

void printLine(const QString& text) {
  std::printf("%s\n", text.toLocal8Bit().constData());
  std::fflush(stdout);
}

QString number(double value) { return QString::number(value, 'f', value < 10 ? 3 : value < 100 ? 2 : 1); }

QString targetText(const Figure& f) {
  QStringList parts;
  if (f.maxRatio) parts << QStringLiteral("<= %1x floor").arg(*f.maxRatio, 0, 'f', 1);
  if (f.maxValue) parts << QStringLiteral("< %1 %2").arg(*f.maxValue).arg(f.unit);
  return parts.join(QStringLiteral(" and "));
}

}  // namespace

void Report::heading(const QString& text) {
  printLine(QString());
  printLine(text);
  printLine(QStringLiteral("  %1 %2 %3 %4  %5")
                .arg(QString(), -40)
                .arg(QStringLiteral("figure"), 11)
                .arg(QStringLiteral("floor"), 11)
                .arg(QStringLiteral("ratio"), 7)
                .arg(QStringLiteral("target")));
}

void Report::note(const QString& text) { printLine(QStringLiteral("      ") + text); }

void Report::add(const Figure& f) {
  figures_ << f;
  const QString value = number(f.value) + QLatin1Char(' ') + f.unit;
  const QString floor = f.floor ? number(*f.floor) + QLatin1Char(' ') + f.unit : QStringLiteral("-");
  const QString ratio =
      f.floor && *f.floor > 0 ? QString::number(f.value / *f.floor, 'f', 2) + QLatin1Char('x') : QStringLiteral("-");
  const bool hasTarget = f.maxRatio || f.maxValue;
  printLine(QStringLiteral("  %1 %2 %3 %4  %5  %6")
                .arg(f.what, -40)
                .arg(value, 11)
                .arg(floor, 11)
                .arg(ratio, 7)
                .arg(hasTarget ? targetText(f) : QStringLiteral("(none: a reference)"), -28)
                .arg(!hasTarget ? QString()
                     : f.met()  ? QStringLiteral("met")
                                : QStringLiteral("MISSED")));
  QStringList detail;
  if (f.floor) detail << QStringLiteral("floor: ") + f.floorWhat;
  if (f.runs > 1) detail << QStringLiteral("medians of %1 runs").arg(f.runs);
  if (!detail.isEmpty()) printLine(QStringLiteral("      ") + detail.join(QStringLiteral("; ")));
}

void Report::fail(const QString& text) {
  failures_ << text;
  printLine(QStringLiteral("  FAILED: ") + text);
}

void Report::skip(const QString& what, const QString& why) {
  skipped_ << what;
  printLine(QStringLiteral("  skipped: %1: %2").arg(what, why));
}

void Report::summary() const {
  printLine(QString());
  QStringList missed;
  int withTarget = 0;
  for (const Figure& f : figures_) {
    if (!f.maxRatio && !f.maxValue) continue;
    ++withTarget;
    if (!f.met()) missed << f.what;
  }
  printLine(QStringLiteral("%1 targets, %2 missed%3")
                .arg(withTarget)
                .arg(missed.size())
                .arg(missed.isEmpty() ? QString() : QStringLiteral(": ") + missed.join(QStringLiteral(", "))));
  if (!skipped_.isEmpty()) printLine(QStringLiteral("skipped: ") + skipped_.join(QStringLiteral(", ")));
  if (!failures_.isEmpty()) printLine(QStringLiteral("%1 checks failed").arg(failures_.size()));
}

qint64 peakResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (!line.startsWith("VmHWM:")) continue;
    bool ok = false;
    const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
    return ok ? kb : -1;
  }
  return -1;
}

}  // namespace ovaro::bench
