// The history window: "Historique" pressed on a started window whose history
// holds a thousand entries, each another settings file, until the list of
// entries has been painted.
#include "bench.h"

#include "editor/history_window.h"
#include "editor/settings_window.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_comparison.h"
#include "startup/startup.h"
#include "support/settings_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace ovaro::bench {
namespace {

// Notes that the list of a history window has been painted.
class ListPainted : public QObject {
 public:
  bool seen = false;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const auto* widget = qobject_cast<QWidget*>(object);
      if (widget && widget->parentWidget() && qobject_cast<QTreeWidget*>(widget->parentWidget()) &&
          widget->window()->inherits("ovaro::HistoryWindow"))
        seen = true;
    }
    return false;
  }
};

}  // namespace

void benchHistory(const Sizes& sizes, Report& report) {
  report.heading(QStringLiteral("History: the history window opened on %1 entries").arg(sizes.historyEntries));
  QTemporaryDir scratch;
  const QString program = scratch.filePath(QStringLiteral("program"));
  QDir().mkpath(program);
  test::writeBytes(scratch.filePath(QStringLiteral("player/settings.dat")), test::contrastingSettingsFile(0));
  test::FakePlatform platform;
  platform.setProgramFolder(program);
  platform.setHistoryFolder(scratch.filePath(QStringLiteral("history")));
  platform.addVolume(scratch.filePath(QStringLiteral("player")));
  platform.setSerial(scratch.filePath(QStringLiteral("player")), 0x1234ABCD);
  SettingsWindow window(platform);
  if (!runStartup(window)) return report.fail(QStringLiteral("the window did not start"));
  window.show();
  QCoreApplication::processEvents();

  // The history, each entry another file, a minute apart, as the program keeps them.
  QDir(platform.historyFolder()).removeRecursively();
  PlayerHistory history(platform);
  QDateTime when(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC);
  history.clock = [&when] { return when; };
  VolumeIdentity player;
  player.serial = 0x1234ABCD;
  for (int i = 0; i < sizes.historyEntries; ++i) {
    when = when.addSecs(60);
    if (const FileResult kept = history.keepBeforeWrite(test::cleanSettingsFile(unsigned(100 + i)), player); !kept)
      return report.fail(QStringLiteral("the history could not be made: ") + kept.reason);
  }

  ListPainted painted;
  qApp->installEventFilter(&painted);
  QList<double> openings, floors, comparisons;
  const QByteArray now = window.image().fileBytes();
  const QString separator = fmBoxSeparator();
  const int warmUp = sizes.smoke ? 0 : 2;
  int rows = -1;
  QString newest, count;
  for (int run = 0; run < warmUp + sizes.historyRuns; ++run) {
    painted.seen = false;
    HistoryWindow* shown = nullptr;
    const double opening = millisecondsOf([&] {
      window.historyButton->click();
      shown = window.findChild<HistoryWindow*>();
      QElapsedTimer waited;
      waited.start();
      while (shown && !painted.seen && waited.elapsed() < 60000) QCoreApplication::processEvents();
    });
    if (!shown || !painted.seen) return report.fail(QStringLiteral("the history window did not show its list"));
    rows = shown->entryList->topLevelItemCount();
    newest = shown->entryList->topLevelItem(0)->text(0);
    count = shown->entryList->topLevelItem(rows - 1)->text(2);
    shown->reject();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The floor: the entries listed and read, alone; and beside it, each
    // compared with the window as well.
    int read = 0;
    const double floor = millisecondsOf([&] {
      for (const HistoryEntry& entry : history.entries()) {
        QByteArray bytes;
        read += history.read(entry, bytes) && bytes.size() == kFileSize ? 1 : 0;
      }
    });
    int compared = 0;
    const double comparison = millisecondsOf([&] {
      const SettingsReport window = reportSettings(now, separator);
      for (const HistoryEntry& entry : history.entries()) {
        QByteArray bytes;
        (void)history.read(entry, bytes);  // a failed read shows in the count below
        compared += compareSettings(reportSettings(bytes, separator), window).comparable() ? 1 : 0;
      }
    });
    if (read != sizes.historyEntries || compared != sizes.historyEntries)
      return report.fail(QStringLiteral("%1 entries read, %2 compared").arg(read).arg(compared));
    if (run < warmUp) continue;
    openings << opening;
    floors << floor;
    comparisons << comparison;
  }
  qApp->removeEventFilter(&painted);
  // Every entry listed, the newest first, and the oldest compared.
  const QString newestShown = when.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  const SettingsComparison oldest = compareSettings(test::cleanSettingsFile(100), now, separator);
  if (rows != sizes.historyEntries || newest != newestShown ||
      count != text::historyDifferenceCount(oldest.differences.size(), oldest.unshownBytes()))
    report.fail(QStringLiteral("the window listed %1 entries, the newest %2, the oldest \"%3\"")
                    .arg(rows)
                    .arg(newest, count));
  report.add({QStringLiteral("history window opened, %1 entries").arg(sizes.historyEntries),
              median(openings),
              QStringLiteral("ms"),
              median(floors),
              QStringLiteral("the entries listed and read alone (PlayerHistory::entries, read)"),
              {},
              100.0,
              sizes.historyRuns});
  report.add({QStringLiteral("entries read, compared, no window"),
              median(comparisons),
              QStringLiteral("ms"),
              median(floors),
              QStringLiteral("the entries listed and read alone; each compared here with the window's report"),
              {},
              {},
              sizes.historyRuns});
}

}  // namespace ovaro::bench
