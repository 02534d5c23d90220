#include "window_fixture.h"

#include "startup/startup.h"

#include <QDir>
#include <QTest>

namespace ovaro::test {

StartedWindow::StartedWindow(const QByteArray& playerFile, const QByteArray& backup, const QByteArray& stations) {
  QDir().mkpath(dir_.filePath("program"));
  platform_.setProgramFolder(dir_.filePath("program"));
  if (!backup.isNull()) writeBytes(backupPath(), backup);
  if (!stations.isNull()) writeBytes(stationsPath(), stations);
  player_ = dir_.filePath("player/settings.dat");
  writeBytes(player_, playerFile);
  platform_.addVolume(dir_.filePath("player"));
  form_ = std::make_unique<Form1>(platform_);
  if (!runStartup(*form_)) qFatal("the window did not start");
}

void choose(QAbstractButton* option) {
  QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
}

QColor boxColour(const QLineEdit* box) { return box->palette().color(QPalette::Base); }

QStringList cityEntries(const Form1& form) {
  QStringList out;
  for (int i = 0; i < form.Combo2->count(); ++i) out << form.Combo2->itemText(i);
  return out;
}

QStringList stationLines(const Form1& form) {
  QStringList out;
  for (int i = 0; i < form.List1->count(); ++i) out << form.List1->item(i)->text();
  return out;
}

void StartedWindow::reload(const QByteArray& bytes) {
  setPlayerBytes(bytes);
  QTest::mouseClick(form_->Command1, Qt::LeftButton);
}

}  // namespace ovaro::test
