// The window: its pages, the hint and status lines, and the file commands,
// through the real widgets.
#include "editor/layout.h"
#include "messages.h"
#include "platform/system_platform.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_report.h"
#include "support/settings_files.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace ovaro;
using namespace ovaro::test;

namespace {

// The pointer moves onto a control as a user's mouse would: through the
// window. (Qt drops a move to where the pointer already is, hence two.)
void pointAt(SettingsWindow& window, QWidget* control) {
  const QPoint centre = control->mapTo(&window, control->rect().center());
  QTest::mouseMove(window.windowHandle(), centre + QPoint(1, 1));
  QTest::mouseMove(window.windowHandle(), centre);
}

void pointAtBackground(SettingsWindow& window) {
  // Right of the status line's end there is nothing but the window; below the
  // second row of buttons, above the status line, there is a gap.
  const QPoint gap(window.width() - 2, twipsToPixels(1200) - 6);
  QVERIFY(window.clientArea->childAt(window.clientArea->mapFrom(&window, gap)) == nullptr);
  QTest::mouseMove(window.windowHandle(), gap - QPoint(1, 0));
  QTest::mouseMove(window.windowHandle(), gap);
}

// Whether the hint line shows this hint: whole, or its first words and
// " …" where it has no room for all of them (tst_layout checks the room).
bool shows(const QLabel* line, const QString& hint) {
  const QString shown = line->text();
  if (shown == hint) return true;
  const QString start = shown.chopped(text::kHintCut.size());
  return shown.endsWith(text::kHintCut) && hint.startsWith(start + QLatin1Char(' '));
}

}  // namespace

class TestWindow : public QObject {
  Q_OBJECT

 private slots:
  void fixedWindow();
  void pageSwitching_data();
  void pageSwitching();
  void hintLine();
  void writeButtonSaysWhyItIsOff_data();
  void writeButtonSaysWhyItIsOff();
  void reasonsAddUpForTheRun();
  void statusLineRules();
  void writeCommands();
  void writtenButNotProtectedIsSaid();
  void finEndsWithoutWriting();
  void failedWritesNameTheirFile_data();
  void failedWritesNameTheirFile();
  void deviceRootLabel();
  void messageBoxesBelongToTheWindow();
};

void TestWindow::fixedWindow() {
  StartedWindow w(cleanSettingsFile());
  QCOMPARE(w->windowTitle(), QStringLiteral("Paramètrage ovaro plus 3.296"));
  QCOMPARE(w->minimumSize(), w->maximumSize());
  QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
  // Maximised all the same (Qt's title bar on Wayland has the button whatever
  // the flags say), it stays as it is.
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  const QRect before = w->geometry();
  for (Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
    w->setWindowState(state);
    QCoreApplication::processEvents();
    QCOMPARE(w->windowState(), Qt::WindowNoState);
    QCOMPARE(w->windowHandle()->windowStates(), Qt::WindowNoState);
    QCOMPARE(w->geometry().size(), before.size());
  }
  QCOMPARE(w->palette().color(QPalette::Window), QColor(192, 255, 192));
  QVERIFY(w->general.abRecFrame->isVisibleTo(&w.window()));
  QVERIFY(w->general.contrastFrame->isVisibleTo(&w.window()));
  for (QWidget* page : {static_cast<QWidget*>(w->parameters.page), static_cast<QWidget*>(w->fm.page),
                        static_cast<QWidget*>(w->equalizer.page), static_cast<QWidget*>(w->srs.page)})
    QVERIFY(!page->isVisibleTo(&w.window()));
  QCOMPARE(w->hintLine->text(), QStringLiteral(" "));
  QVERIFY(w->generalPageButton->isChecked());  // the home page's button shows where the window opens
  // The hint and status lines wrap within the window, not beyond its edge.
  for (QLabel* line : {w->statusLine, w->hintLine}) QVERIFY(line->geometry().right() < w->width());
  QVERIFY(w->hintLine->geometry().bottom() < w->height());
}

void TestWindow::pageSwitching_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("shown");  // the page frame, or "home" for abRecFrame and contrastFrame
  QTest::newRow("Paramètres") << "Command3"
                              << "parametre";
  QTest::newRow("Fréquences FM") << "Command6"
                                 << "Freq_FM";
  QTest::newRow("Egaliseur") << "show_egal"
                             << "egaliseur";
  QTest::newRow("WOW-SRS-3D") << "Command9"
                              << "srs";
  QTest::newRow("Général") << "Command5"
                           << "home";
}

void TestWindow::pageSwitching() {
  QFETCH(QString, button);
  QFETCH(QString, shown);
  StartedWindow w(cleanSettingsFile());
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  QTest::mouseClick(w->srsPageButton, Qt::LeftButton);  // start away from the home page
  pointAt(w.window(), w->quitButton);
  const SettingsImage image = w->image();
  const QString status = w->statusLine->text();
  const QString hint = w->hintLine->text();

  QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
  for (const char* frame : {"parametre", "Freq_FM", "egaliseur", "srs"})
    QCOMPARE(w->findChild<QGroupBox*>(QLatin1String(frame))->isVisible(), shown == QLatin1String(frame));
  QCOMPARE(w->general.abRecFrame->isVisible(), shown == QStringLiteral("home"));
  QCOMPARE(w->general.contrastFrame->isVisible(), shown == QStringLiteral("home"));
  // The page's button stays pressed, and only it, for the eye and for a screen reader.
  for (const char* name : {"Command5", "Command6", "Command3", "show_egal", "Command9"}) {
    QPushButton* pageButton = w->findChild<QPushButton*>(QLatin1String(name));
    QVERIFY(pageButton->isCheckable());
    QCOMPARE(pageButton->isChecked(), button == QLatin1String(name));
    // A page tab: the one shown is selected.
    QCOMPARE(bool(QAccessible::queryAccessibleInterface(pageButton)->state().selected),
             button == QLatin1String(name));
  }
  QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);  // pressed again, it stays pressed
  QVERIFY(w->findChild<QPushButton*>(button)->isChecked());
  QCOMPARE(w->findChild<QGroupBox*>(shown) ? w->findChild<QGroupBox*>(shown)->isVisible()
                                           : w->general.abRecFrame->isVisible(),
           true);
  // A page frame covers the home page's labels.
  QWidget* over = w->childAt(w->contactLine->geometry().center());
  if (shown == QStringLiteral("home")) {
    QCOMPARE(over, w->contactLine);
  } else {
    QVERIFY(over != nullptr);
    QCOMPARE(over == w->findChild<QWidget*>(shown) || w->findChild<QWidget*>(shown)->isAncestorOf(over), true);
  }
  QCOMPARE(w->image(), image);
  QCOMPARE(w->statusLine->text(), status);
  QCOMPARE(w->hintLine->text(), hint);
}

void TestWindow::hintLine() {
  StartedWindow w(cleanSettingsFile());
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  const QString finHint = text::kQuitHint;
  const QString contactHint = text::kContactHint;

  pointAt(w.window(), w->quitButton);
  QCOMPARE(w->hintLine->text(), finHint);
  pointAt(w.window(), w->statusLine);  // the status line empties it
  QCOMPARE(w->hintLine->text(), QString());

  pointAt(w.window(), w->contactLine);
  QCOMPARE(w->hintLine->text(), contactHint);
  pointAt(w.window(), w->updatesLine);  // other controls keep it
  QCOMPARE(w->hintLine->text(), contactHint);
  pointAt(w.window(), w->thanksLine);
  QCOMPARE(w->hintLine->text(), contactHint);
  pointAt(w.window(), w->general.abRecFrame);
  QCOMPARE(w->hintLine->text(), contactHint);
  pointAtBackground(w.window());  // the bare window empties it
  QCOMPARE(w->hintLine->text(), QString());

  // Each command button has its own hint, "Ecrire ovaro"'s with a small letter.
  pointAt(w.window(), w->writePlayerButton);
  QCOMPARE(w->hintLine->text(), text::kWritePlayerHint);
  pointAt(w.window(), w->srsPageButton);
  QCOMPARE(w->hintLine->text(), text::kSrsPageHint);
  // A page and its contents leave the hint alone.
  pointAt(w.window(), w->equalizerPageButton);
  QTest::mouseClick(w->equalizerPageButton, Qt::LeftButton);
  pointAt(w.window(), w->equalizer.bandSliders[2]);
  QCOMPARE(w->hintLine->text(), text::kEqualizerPageHint);
}

void TestWindow::writeButtonSaysWhyItIsOff_data() {
  QTest::addColumn<QByteArray>("file");  // the player's, at start-up
  QTest::addColumn<QStringList>("reasons");
  const QByteArray clean = cleanSettingsFile(5);
  QTest::newRow("repeat mode 9") << edited(clean, {{213, 9}})
                                 << QStringList{text::refusedValues({QStringLiteral(
                                        "Paramètres, Modes répétition : 9 — indice de mode de répétition en "
                                        "dehors de la plage")})};
  // All of the file's refused values, as --print names them: a gain on a
  // preset the page does not show yet too, and a level code it says nothing of.
  QTest::newRow("a level code, and a gain of another preset")
      << edited(clean, {{267 + 45, 45}, {599, 65}})
      << QStringList{text::refusedValues(
             {QStringLiteral(
                  "Egaliseur, rock, 62 : 45 — gain de l'égaliseur rock bande 62 en dehors de la plage (45)"),
              QStringLiteral("WOW-SRS-3D, True bass : 0x41666A — code de niveau inconnu")})};
  QTest::newRow("620 bytes") << clean.left(620) << QStringList{text::untilTheEnd(text::kPlayerNotRecognised)};
  QTest::newRow("801 bytes") << clean + QByteArray(180, '\x07')
                             << QStringList{text::untilTheEnd(text::kPlayerNotRecognised),
                                            text::untilTheEnd(text::kReadFailed)};
}

void TestWindow::writeButtonSaysWhyItIsOff() {
  // Once the messages are closed, "Ecrire ovaro" says why it is off: its
  // hint under the pointer, its description to a screen reader, its tooltip.
  QFETCH(QByteArray, file);
  QFETCH(QStringList, reasons);
  StartedWindow w(file);
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  QVERIFY(!w->writePlayerButton->isEnabled());
  const QString hint = text::writePlayerOffHint(reasons);
  QCOMPARE(QAccessible::queryAccessibleInterface(w->writePlayerButton)->text(QAccessible::Description), hint);
  QCOMPARE(w->writePlayerButton->toolTip(), hint);
  pointAt(w.window(), w->quitButton);
  pointAt(w.window(), w->writePlayerButton);
  QVERIFY2(shows(w->hintLine, hint), qPrintable(w->hintLine->text()));
  QCOMPARE(QAccessible::queryAccessibleInterface(w->hintLine)->text(QAccessible::Description), hint);
  // A clean window's button says what it does, and has no tooltip.
  StartedWindow clean(cleanSettingsFile(5));
  QCOMPARE(clean->writePlayerButton->accessibleDescription(), text::kWritePlayerHint);
  QCOMPARE(clean->writePlayerButton->toolTip(), QString());
}

void TestWindow::reasonsAddUpForTheRun() {
  // Off for the whole run: a clean file read later keeps the reasons, another
  // bad one adds its own, the same file read again none.
  const QByteArray clean = cleanSettingsFile(5);
  StartedWindow w(edited(clean, {{213, 9}}));
  w->show();
  QVERIFY(QTest::qWaitForWindowExposed(&w.window()));
  const QString repeat =
      text::refusedValues(reportSettings(edited(clean, {{213, 9}}), fmBoxSeparator()).refusedLines());
  pointAt(w.window(), w->writePlayerButton);
  w.reload(clean);
  QCOMPARE(w->writePlayerButton->accessibleDescription(), text::writePlayerOffHint({repeat}));
  QVERIFY2(shows(w->hintLine, text::writePlayerOffHint({repeat})), qPrintable(w->hintLine->text()));
  w.reload(edited(clean, {{240, 7}, {213, 9}}));
  const QString two = text::refusedValues(
      {QStringLiteral("Paramètres, Modes répétition : 9 — indice de mode de répétition en dehors de la plage"),
       QStringLiteral("Paramètres, USB : 7 — indice mode usb ovaro en dehors de la plage")});
  QCOMPARE(w->writePlayerButton->accessibleDescription(), text::writePlayerOffHint({repeat, two}));
  // The hint line, which the pointer is over, follows (two reasons and three
  // values are more than it has room for in most fonts).
  QVERIFY2(shows(w->hintLine, text::writePlayerOffHint({repeat, two})), qPrintable(w->hintLine->text()));
  QCOMPARE(w->hintLine->accessibleDescription(), text::writePlayerOffHint({repeat, two}));
  w.reload(edited(clean, {{213, 9}}));
  QCOMPARE(w->writePlayerButton->accessibleDescription(), text::writePlayerOffHint({repeat, two}));
  QVERIFY(!w->writePlayerButton->isEnabled());
}

void TestWindow::statusLineRules() {
  StartedWindow w(cleanSettingsFile(4));
  w->show();
  QCOMPARE(w->statusLine->text(), text::kFileLoaded);
  QTest::mouseClick(w->srsPageButton, Qt::LeftButton);
  const int otherFocus = 1 - w->srs.focusGroup->selected();
  choose(w->srs.focusGroup->button(otherFocus));
  QCOMPARE(w->image().index(field::focus), otherFocus);
  QCOMPARE(w->statusLine->text(), text::kFileLoaded);  // the focus is the one group that does not warn
  QTest::mouseClick(w->parametersPageButton, Qt::LeftButton);
  const int otherRepeat = w->parameters.repeatModeGroup->selected() == 2 ? 1 : 2;
  choose(w->parameters.repeatModeGroup->button(otherRepeat));
  QCOMPARE(w->statusLine->text(), text::kUnsavedWarning);
}

void TestWindow::writeCommands() {
  StartedWindow w(cleanSettingsFile(1));
  QVERIFY(!w->readBackupButton->isEnabled());  // no backup yet
  test::WindowAccess::image(w.window()).setIndex(field::repeatMode, 2);

  // "Sauvegarde " creates the backup and enables "Lire sauvegarde".
  QTest::mouseClick(w->writeBackupButton, Qt::LeftButton);
  QCOMPARE(readBytes(w.backupPath()), w->image().fileBytes());
  QCOMPARE(w->statusLine->text(), text::kBackupWritten);
  QVERIFY(w->readBackupButton->isEnabled());
  QCOMPARE(w.playerBytes(), cleanSettingsFile(1));  // the player is untouched

  // "Ecrire ovaro" sends every byte of the image to the player.
  QTest::mouseClick(w->writePlayerButton, Qt::LeftButton);
  QCOMPARE(w.playerBytes(), w->image().fileBytes());
  QCOMPARE(w->statusLine->text(), text::kWrittenToPlayer);

  // "Lire sauvegarde" twice through "lire ovaro"; "Ecrire ovaro" sends it and
  // points the next read back at the player.
  writeBytes(w.backupPath(), cleanSettingsFile(8));
  QTest::mouseClick(w->readBackupButton, Qt::LeftButton);
  QCOMPARE(w->image().fileBytes(), cleanSettingsFile(8));
  w.setPlayerBytes(cleanSettingsFile(9));
  QTest::mouseClick(w->reloadButton, Qt::LeftButton);
  QCOMPARE(w->image().fileBytes(), cleanSettingsFile(8));
  // The player's file changed since the program wrote it: asked first.
  w.platform().answerQueue << 0;  // "Écrire quand même"
  QTest::mouseClick(w->writePlayerButton, Qt::LeftButton);
  QCOMPARE(w.platform().questions.size(), 1);
  QCOMPARE(w.platform().offeredAnswers, text::playerFileChangedAnswers());
  QCOMPARE(w.playerBytes(), cleanSettingsFile(8));
  w.setPlayerBytes(cleanSettingsFile(10));
  QTest::mouseClick(w->reloadButton, Qt::LeftButton);
  QCOMPARE(w->image().fileBytes(), cleanSettingsFile(10));
  QCOMPARE(w.platform().messages, QStringList());
}

void TestWindow::writtenButNotProtectedIsSaid() {
  // The bytes landed, but the file could not be made read-only again: the
  // success text says both.
  StartedWindow w(cleanSettingsFile(1));
  w.platform().attributesOverride = [](int attributes, const FakePlatform::RealAttributes& set) {
    return (attributes & kReadOnly) ? FileResult::failure(text::kAccessDenied) : set(attributes);
  };
  QTest::mouseClick(w->parametersPageButton, Qt::LeftButton);
  choose(w->parameters.repeatModeGroup->button(w->parameters.repeatModeGroup->selected() == 2 ? 1 : 2));
  QTest::mouseClick(w->writePlayerButton, Qt::LeftButton);
  QCOMPARE(w.playerBytes(), w->image().fileBytes());
  QCOMPARE(w->statusLine->text(), text::writtenButNotProtected(text::kAccessDenied));
  QCOMPARE(w.platform().messages, QStringList());
}

void TestWindow::finEndsWithoutWriting() {
  StartedWindow w(cleanSettingsFile(1));
  QTest::mouseClick(w->parametersPageButton, Qt::LeftButton);
  choose(w->parameters.repeatModeGroup->button(w->parameters.repeatModeGroup->selected() == 5 ? 4 : 5));
  QTest::mouseClick(w->quitButton, Qt::LeftButton);
  QVERIFY(w.platform().quitRequested);
  QCOMPARE(w.platform().messages, QStringList());
  QCOMPARE(w.playerBytes(), cleanSettingsFile(1));
  QVERIFY(!QFile::exists(w.backupPath()));
}

void TestWindow::failedWritesNameTheirFile_data() {
  QTest::addColumn<bool>("toPlayer");
  QTest::newRow("Ecrire ovaro") << true;
  QTest::newRow("Sauvegarde") << false;
}

void TestWindow::failedWritesNameTheirFile() {
  // A message names the file as the user's system writes paths: with
  // backslashes on Windows (C:\users\...\settings.dat), as "E:\" beside
  // "Disque ovaro trouvé :".
  QFETCH(bool, toPlayer);
  StartedWindow w(cleanSettingsFile(1));
  // The backup cannot be written where a folder holds its name; the player's
  // file is refused by the system.
  QVERIFY(QDir().mkpath(w.backupPath()));
  w.platform().writeOverride = [](const QByteArray&, const FakePlatform::RealWrite&) {
    return FileResult::failure(text::kAccessDenied);
  };
  QTest::mouseClick(toPlayer ? w->writePlayerButton : w->writeBackupButton, Qt::LeftButton);
  QCOMPARE(w.platform().messages.size(), 1);
  const QString message = w.platform().messages.first();
  const QString path = toPlayer ? w.playerPath() : w.backupPath();
  QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
#ifdef Q_OS_WIN
  QVERIFY2(!message.contains(u'/'), qPrintable(message));
  QVERIFY2(QRegularExpression(QStringLiteral("\\([A-Z]:\\\\[^()]*\\\\settings\\.dat\\)")).match(message).hasMatch(),
           qPrintable(message));
#else
  QVERIFY2(message.contains(path), qPrintable(message));
#endif
}

void TestWindow::deviceRootLabel() {
  StartedWindow w(cleanSettingsFile());
  PathLabel* label = w->playerRootLabel;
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
  const QString longPath =
      QStringLiteral("/media/alice-with-a-long-name/") + QString(80, QLatin1Char('x')) + QStringLiteral("/OVARO/");
  label->setPath(longPath);
  QVERIFY(label->geometry().right() < w->width());
  QVERIFY(label->text() != longPath);
  QVERIFY(label->text().startsWith(QStringLiteral("/media/")));
  QVERIFY(label->text().endsWith(QStringLiteral("/OVARO/")));
  QVERIFY(label->text().contains(QChar(0x2026)));
  QCOMPARE(label->toolTip(), longPath);
  QCOMPARE(label->path(), longPath);
}

void TestWindow::messageBoxesBelongToTheWindow() {
  // The real message boxes: each is answered, once open, by a key.
  SystemPlatform platform;
  SettingsWindow window(platform);
  struct Seen {
    QWidget* parent = nullptr;
    QString text;
    QString defaultButton;
  };
  QList<Seen> seen;
  int titleRoomMissing = -1;
  auto answerWith = [&](Qt::Key key) {
    QTimer::singleShot(0, [&, key] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen.append(
          {box->parentWidget(), box->text(), box->defaultButton() ? box->defaultButton()->text() : QString()});
      // Wide enough for its whole title between the title bar's buttons, as
      // Qt's own title bar on Wayland draws it (14 px, 77 px of buttons).
      QFont titleFont = box->font();
      titleFont.setPixelSize(14);
      titleRoomMissing = qMax(titleRoomMissing,
                              QFontMetrics(titleFont).horizontalAdvance(box->windowTitle()) + 2 * 77 - box->width());
      QTest::keyClick(box, key);
    });
  };

  answerWith(Qt::Key_Return);
  platform.message(QStringLiteral("avant"));  // the window not shown yet: a box of its own
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  answerWith(Qt::Key_Return);
  platform.message(QStringLiteral("après"));
  const QStringList answers{QStringLiteral("Valider puis écrire"), QStringLiteral("Écrire sans elles"),
                            QStringLiteral("Annuler")};
  answerWith(Qt::Key_Return);
  QCOMPARE(platform.ask(QStringLiteral("une question"), answers), 0);  // Enter: the first answer
  answerWith(Qt::Key_Escape);
  QCOMPARE(platform.ask(QStringLiteral("une question"), answers), 2);  // Escape: the last
  // The default named: Enter gives it, and the buttons keep their order.
  answerWith(Qt::Key_Return);
  QCOMPARE(platform.ask(QStringLiteral("une autre question"), answers, 2), 2);
  answerWith(Qt::Key_Escape);
  QCOMPARE(platform.ask(QStringLiteral("une autre question"), answers, 1), 2);  // Escape: still the last

  QCOMPARE(seen.size(), 6);
  QCOMPARE(seen[0].parent, nullptr);
  QCOMPARE(seen[0].text, QStringLiteral("avant"));
  for (int i = 1; i < 6; ++i) QCOMPARE(seen[i].parent, &window);
  QCOMPARE(seen[1].text, QStringLiteral("après"));
  QCOMPARE(seen[2].text, QStringLiteral("une question"));
  QCOMPARE(seen[2].defaultButton, answers.first());
  QCOMPARE(seen[4].defaultButton, answers[2]);
  QCOMPARE(seen[5].defaultButton, answers[1]);
  QVERIFY2(titleRoomMissing <= 0, qPrintable(QStringLiteral("%1 px too narrow").arg(titleRoomMissing)));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
