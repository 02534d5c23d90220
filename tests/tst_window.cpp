// The window: its pages, the hint and status lines, and the file commands,
// through the real widgets.
#include "editor/layout.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The pointer moves onto a control as a user's mouse would: through the
// window. (Qt drops a move to where the pointer already is, hence two.)
void pointAt(Form1& form, QWidget* control) {
  const QPoint centre = control->mapTo(&form, control->rect().center());
  QTest::mouseMove(form.windowHandle(), centre + QPoint(1, 1));
  QTest::mouseMove(form.windowHandle(), centre);
}

void pointAtBackground(Form1& form) {
  // Right of the status line's end there is nothing but the window; below the
  // second row of buttons, above the status line, there is a gap.
  const QPoint gap(form.width() - 2, twipsToPixels(1200) - 6);
  QVERIFY(form.childAt(gap) == nullptr);
  QTest::mouseMove(form.windowHandle(), gap - QPoint(1, 0));
  QTest::mouseMove(form.windowHandle(), gap);
}

}  // namespace

class TestWindow : public QObject {
  Q_OBJECT

 private slots:
  void fixedWindow();
  void pageSwitching_data();
  void pageSwitching();
  void hintLine();
  void statusLineRules();
  void writeCommands();
  void finEndsWithoutWriting();
  void deviceRootLabel();
};

void TestWindow::fixedWindow() {
  StartedWindow w(cleanSettingsFile());
  QCOMPARE(w->windowTitle(), QStringLiteral("Paramètrage ovaro plus 3.296"));
  QCOMPARE(w->minimumSize(), w->maximumSize());
  QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
  QCOMPARE(w->palette().color(QPalette::Window), QColor(192, 255, 192));
  QVERIFY(w->Frame13->isVisibleTo(&w.form()));
  QVERIFY(w->Frame8->isVisibleTo(&w.form()));
  for (QWidget* page : {static_cast<QWidget*>(w->parametre), static_cast<QWidget*>(w->Freq_FM),
                        static_cast<QWidget*>(w->egaliseur), static_cast<QWidget*>(w->srs)})
    QVERIFY(!page->isVisibleTo(&w.form()));
  QCOMPARE(w->Label13->text(), QStringLiteral(" "));
  // The hint and status lines wrap within the window, not beyond its edge.
  for (QLabel* line : {w->Label10, w->Label13}) QVERIFY(line->geometry().right() < w->width());
  QVERIFY(w->Label13->geometry().bottom() < w->height());
}

void TestWindow::pageSwitching_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("shown");  // the page frame, or "home" for Frame13 and Frame8
  QTest::newRow("Paramètres") << "Command3" << "parametre";
  QTest::newRow("Fréquences FM") << "Command6" << "Freq_FM";
  QTest::newRow("Egaliseur") << "show_egal" << "egaliseur";
  QTest::newRow("WOW-SRS-3D") << "Command9" << "srs";
  QTest::newRow("Général") << "Command5" << "home";
}

void TestWindow::pageSwitching() {
  QFETCH(QString, button);
  QFETCH(QString, shown);
  StartedWindow w(cleanSettingsFile());
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form()));
  QTest::mouseClick(w->Command9, Qt::LeftButton);  // start away from the home page
  pointAt(w.form(), w->fin);
  const SettingsImage image = w->tab_reglages;
  const QString status = w->Label10->text();
  const QString hint = w->Label13->text();

  QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
  for (const char* frame : {"parametre", "Freq_FM", "egaliseur", "srs"})
    QCOMPARE(w->findChild<QGroupBox*>(frame)->isVisible(), shown == frame);
  QCOMPARE(w->Frame13->isVisible(), shown == "home");
  QCOMPARE(w->Frame8->isVisible(), shown == "home");
  // A page frame covers the home page's labels.
  QWidget* over = w->childAt(w->Label14->geometry().center());
  if (shown == "home") {
    QCOMPARE(over, w->Label14);
  } else {
    QVERIFY(over != nullptr);
    QCOMPARE(over == w->findChild<QWidget*>(shown) || w->findChild<QWidget*>(shown)->isAncestorOf(over), true);
  }
  QCOMPARE(w->tab_reglages, image);
  QCOMPARE(w->Label10->text(), status);
  QCOMPARE(w->Label13->text(), hint);
}

void TestWindow::hintLine() {
  StartedWindow w(cleanSettingsFile());
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.form()));
  const QString finHint =
      QStringLiteral("En appuyant sur ce bouton, vous mettez fin au programme de paramétrage de votre OVARO");
  const QString contactHint = QStringLiteral("Vous pouvez envoyer toutes remarques ou suggestions à cette adresse");

  pointAt(w.form(), w->fin);
  QCOMPARE(w->Label13->text(), finHint);
  pointAt(w.form(), w->Label10);  // the status line empties it
  QCOMPARE(w->Label13->text(), QString());

  pointAt(w.form(), w->Label14);
  QCOMPARE(w->Label13->text(), contactHint);
  pointAt(w.form(), w->Label18);  // other controls keep it
  QCOMPARE(w->Label13->text(), contactHint);
  pointAt(w.form(), w->Label19);
  QCOMPARE(w->Label13->text(), contactHint);
  pointAt(w.form(), w->Frame13);
  QCOMPARE(w->Label13->text(), contactHint);
  pointAtBackground(w.form());  // the bare window empties it
  QCOMPARE(w->Label13->text(), QString());

  // Each command button has its own hint, "Ecrire ovaro"'s with a small letter.
  pointAt(w.form(), w->enreg_ovaro);
  QCOMPARE(w->Label13->text(),
           QStringLiteral("en appuyant sur ce bouton, vous enregistrez vos modifications sur l'OVARO"));
  pointAt(w.form(), w->Command9);
  QCOMPARE(w->Label13->text(),
           QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications des paramêtres son 3D"));
  // A page and its contents leave the hint alone.
  pointAt(w.form(), w->show_egal);
  QTest::mouseClick(w->show_egal, Qt::LeftButton);
  pointAt(w.form(), w->VScroll1[2]);
  QCOMPARE(w->Label13->text(),
           QStringLiteral("En appuyant sur ce bouton, vous avez accès aux modifications de l'égaliseur"));
}

void TestWindow::statusLineRules() {
  StartedWindow w(cleanSettingsFile(4));
  w->show();
  QCOMPARE(w->Label10->text(), kFileLoaded);
  QTest::mouseClick(w->Command9, Qt::LeftButton);
  const int otherFocus = 1 - w->Option10->selected();
  choose(w->Option10->button(otherFocus));
  QCOMPARE(w->tab_reglages.index(field::indice_focus), otherFocus);
  QCOMPARE(w->Label10->text(), kFileLoaded);  // the focus is the one group that does not warn
  QTest::mouseClick(w->Command3, Qt::LeftButton);
  const int otherRepeat = w->Option3->selected() == 2 ? 1 : 2;
  choose(w->Option3->button(otherRepeat));
  QCOMPARE(w->Label10->text(), kUnsavedWarning);
}

void TestWindow::writeCommands() {
  StartedWindow w(cleanSettingsFile(1));
  QVERIFY(!w->Command2->isEnabled());  // no backup yet
  w->tab_reglages.setIndex(field::indice_repetition, 2);

  // "Sauvegarde " creates the backup and enables "Lire sauvegarde".
  QTest::mouseClick(w->Command8, Qt::LeftButton);
  QCOMPARE(readBytes(w.backupPath()), w->tab_reglages.fileBytes());
  QCOMPARE(w->Label10->text(), kBackupWritten);
  QVERIFY(w->Command2->isEnabled());
  QCOMPARE(w.playerBytes(), cleanSettingsFile(1));  // the player is untouched

  // "Ecrire ovaro" sends every byte of the image to the player.
  QTest::mouseClick(w->enreg_ovaro, Qt::LeftButton);
  QCOMPARE(w.playerBytes(), w->tab_reglages.fileBytes());
  QCOMPARE(w->Label10->text(), kWrittenToPlayer);

  // "Lire sauvegarde" twice through "lire ovaro"; "Ecrire ovaro" sends it and
  // points the next read back at the player.
  writeBytes(w.backupPath(), cleanSettingsFile(8));
  QTest::mouseClick(w->Command2, Qt::LeftButton);
  QCOMPARE(w->tab_reglages.fileBytes(), cleanSettingsFile(8));
  w.setPlayerBytes(cleanSettingsFile(9));
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  QCOMPARE(w->tab_reglages.fileBytes(), cleanSettingsFile(8));
  QTest::mouseClick(w->enreg_ovaro, Qt::LeftButton);
  QCOMPARE(w.playerBytes(), cleanSettingsFile(8));
  w.setPlayerBytes(cleanSettingsFile(10));
  QTest::mouseClick(w->Command1, Qt::LeftButton);
  QCOMPARE(w->tab_reglages.fileBytes(), cleanSettingsFile(10));
  QCOMPARE(w.platform().messages, QStringList());
}

void TestWindow::finEndsWithoutWriting() {
  StartedWindow w(cleanSettingsFile(1));
  QTest::mouseClick(w->Command3, Qt::LeftButton);
  choose(w->Option3->button(w->Option3->selected() == 5 ? 4 : 5));
  QTest::mouseClick(w->fin, Qt::LeftButton);
  QVERIFY(w.platform().quitRequested);
  QCOMPARE(w.platform().messages, QStringList());
  QCOMPARE(w.playerBytes(), cleanSettingsFile(1));
  QVERIFY(!QFile::exists(w.backupPath()));
}

void TestWindow::deviceRootLabel() {
  StartedWindow w(cleanSettingsFile());
  PathLabel* label = w->Label11;
  const int minimum = twipsToPixels(1215);
  label->setPath(QStringLiteral("/E/"));
  QCOMPARE(label->text(), QStringLiteral("/E/"));
  QCOMPARE(label->width(), minimum);  // never narrower than on the form

  // A mount path grows the label up to the window's edge ...
  const QString medium = QStringLiteral("/media/alice/OVARO/");
  label->setPath(medium);
  QCOMPARE(label->text(), medium);
  QVERIFY(label->width() > minimum);
  QVERIFY(label->geometry().right() < w->width());
  // ... and beyond that it is elided in the middle, whole in the tooltip.
  const QString longPath = QStringLiteral("/media/alice-with-a-long-name/") + QString(80, QChar('x')) + "/OVARO/";
  label->setPath(longPath);
  QVERIFY(label->geometry().right() < w->width());
  QVERIFY(label->text() != longPath);
  QVERIFY(label->text().startsWith("/media/"));
  QVERIFY(label->text().endsWith("/OVARO/"));
  QVERIFY(label->text().contains(QChar(0x2026)));
  QCOMPARE(label->toolTip(), longPath);
  QCOMPARE(label->path(), longPath);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
