// The benchmark program's common parts: timing and medians, the table of
// figures it prints. The platform on temporary folders and the settings
// files come from the tests' kit (tests/support).
#pragma once

#include "support/fake_platform.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ovaro::bench {

// How hard to work: the full sizes, or a tiny run that only shows that every
// part still works (the smoke test).
struct Sizes {
  bool smoke = false;
  int communes = 36000;  // records of the station directory
  int stationsEach = 15;
  int loadRuns = 9;                        // start-up loads, and as many floors
  int selectionRuns = 15;                  // selections of the first and of the last city each
  int loaderCalls = 2000;                  // loadControlsFromImage calls
  int startupRuns = 15;                    // launches of each program, after one warm-up each
  int bigCities = 1000000;                 // cities of the directory whose city list is opened
  int bigRuns = 5;                         // openings of that list
  int comparisonRuns = 2000;               // --compare of two files, and each of its references
  qint64 longLineBytes = qint64(1) << 30;  // the line with no comma whose memory is measured
  int historyEntries = 1000;               // entries of the history the history window opens on
  int historyRuns = 15;                    // openings of the history window
};

// The median; the mean of the middle two for an even count.
double median(QList<double> samples);

// Milliseconds one call of work takes.
template <typename Work>
double millisecondsOf(Work&& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return double(timer.nsecsElapsed()) / 1e6;
}

// A figure beside its floor, with its targets: a ratio to the floor, a
// ceiling on the figure itself, or both.
struct Figure {
  QString what;
  double value = 0;
  QString unit;                 // "ms" or "MB"
  std::optional<double> floor;  // in the same unit
  QString floorWhat;
  std::optional<double> maxRatio;
  std::optional<double> maxValue;
  int runs = 0;  // the value and the floor are medians of this many runs

  bool met() const;
};

// Prints the figures as they come, and at the end which targets were missed.
class Report {
 public:
  void heading(const QString& text);
  void note(const QString& text);
  void add(const Figure& figure);
  // A check of what a figure measured (the right entries, the right lines)
  // that did not hold: the figure means nothing then.
  void fail(const QString& text);
  void skip(const QString& what, const QString& why);

  bool failed() const { return !failures_.isEmpty(); }
  void summary() const;

 private:
  QList<Figure> figures_;
  QStringList failures_;
  QStringList skipped_;
};

// The peak resident set of this process so far (VmHWM), in kB; -1 when unknown.
qint64 peakResidentKb();

// The sections of the program.
// directoryFile: a station_fm2.csv to measure instead of the generated one.
void benchStationDirectory(const Sizes& sizes, Report& report, const QString& directoryFile = {});
void benchLoader(const Sizes& sizes, Report& report);
void benchComparison(const Sizes& sizes, Report& report);
void benchHistory(const Sizes& sizes, Report& report);
void benchStartup(const Sizes& sizes, Report& report, const QString& program, const QString& bareWindow);

// The child process that measures the directory's memory: loads the file at
// path into a fresh window, selects the last and the first city, and prints
// the peak resident set before and after.
int memoryChild(const QString& path);

}  // namespace ovaro::bench
