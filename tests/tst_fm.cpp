// The FM preset page: typing and validating frequencies, and choosing the
// box the next station goes to.
#include "editor/layout.h"
#include "messages.h"
#include "settings_text/frequency_text.h"
#include "support/settings_files.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QScopeGuard>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

QByteArray slot(SettingsWindow& window, int k) { return window.image().fileBytes().mid(120 + 6 * k, 6); }

// Types into a box as a user does: click into it, select all, type.
void type(QLineEdit* box, const QString& text) {
  // The click also makes the box the target for the next station, so any test that types moves
  // that choice as well.
  QTest::mouseClick(box, Qt::LeftButton);
  // With everything selected, the first key replaces the old content instead of adding to it.
  box->selectAll();
  // An empty text sends no character, so the selection has to be deleted explicitly or the old
  // content would stay.
  if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
  for (QChar c : text) {
    // QTest turns a char into a key press for ASCII only. Anything above, such as the Arabic
    // decimal separator U+066B, is sent below as a press that carries its text.
    if (c.unicode() < 128) {
      QTest::keyClick(box, char(c.unicode()));
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));  // as a keyboard layout gives it
    QApplication::sendEvent(box, &press);
  }
}

}  // namespace

class TestFm : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void validation_data();
  void validation();
  void slotTailIsNeverWritten();
  void runStopsAtAnUnreadableBox_data();
  void runStopsAtAnUnreadableBox();
  void twoRefusedBoxes();
  void typedButNotValidated();
  void writeAsksAboutBoxesNotValidated_data();
  void writeAsksAboutBoxesNotValidated();
  void noQuestionWhenTheBoxesAgree();
  void separatorOfTheLocale();
  void rowsKToTAreOutOfReach();
  void rowsKToTLookDisabled();
  void choosingTheTargetBox();
  void loadingChangesNoColour();
  void tabPassesThroughTheBoxes();
  void keyboardChoosesTheTargetBox_data();
  void keyboardChoosesTheTargetBox();

 private:
  // Owns the window, its recorded platform and its files. It outlives the test function and is
  // replaced by the next init().
  std::unique_ptr<StartedWindow> w_;
};

void TestFm::init() {
  // The new window is built before the assignment destroys the previous one, so for a moment both
  // exist.
  w_ = std::make_unique<StartedWindow>(cleanSettingsFile(12));
  w_->window().show();
  QTest::mouseClick(w_->window().fmPageButton, Qt::LeftButton);
}

// The stored bytes are kHz, lowest first: 204, 85, 1 is 204 + 85 * 256 + 65536 = 87500. The rows
// on either side of the limits fix the accepted range at 87500 to 108000, both included.
void TestFm::validation_data() {
  QTest::addColumn<int>("box");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QByteArray>("stored");  // empty: refused with "erreur"
  QTest::addColumn<QString>("status");     // after "erreur"
  QTest::newRow("87,5") << 0 << "87,5" << bytesOf({204, 85, 1}) << "";
  QTest::newRow("87.5") << 0 << "87.5" << bytesOf({204, 85, 1}) << "";
  QTest::newRow("101.3 in B") << 1 << "101.3" << bytesOf({180, 139, 1}) << "";
  QTest::newRow("second decimal dropped") << 0 << "87.55" << bytesOf({204, 85, 1}) << "";
  // The second decimal is cut, not rounded: rounding would give 108000.
  QTest::newRow("107,95 gives 107900") << 0 << "107,95" << bytesOf({0x7C, 0xA5, 1}) << "";
  QTest::newRow("108,0 accepted") << 0 << "108,0" << bytesOf({224, 165, 1}) << "";
  QTest::newRow("separator at the end") << 0 << "100," << bytesOf({0xA0, 0x86, 1}) << "";
  QTest::newRow("leading blank") << 0 << " 87,5" << bytesOf({204, 85, 1}) << "";
  QTest::newRow("blank inside the whole part") << 0 << "8 7,5" << bytesOf({204, 85, 1}) << "";
  // The whole part is read as a number with an exponent: 875E-1 is 87.5, and times 1000 that gives
  // 87500.
  QTest::newRow("exponent") << 0 << "875E-1,0" << bytesOf({204, 85, 1}) << "";
  QTest::newRow("108,1 refused") << 0 << "108,1" << QByteArray() << "108100";
  QTest::newRow("87,4 refused") << 0 << "87,4" << QByteArray() << "87400";
  QTest::newRow(",5") << 0 << ",5" << QByteArray() << "500";
  QTest::newRow(",0 as an empty slot shows") << 0 << ",0" << QByteArray() << "0";
  // A point wins over a comma wherever both occur, so the whole part is 1 and the first decimal 2:
  // 1000 + 200.
  QTest::newRow("1.234,5: the point is the separator") << 0 << "1.234,5" << QByteArray() << "1200";
  // The sign belongs to the whole part alone and the decimal is still added: -87000 + 500.
  QTest::newRow("-87,5") << 0 << "-87,5" << QByteArray() << "-86500";
  // A whole part without a number counts as 0, which leaves the 500 of the decimal.
  QTest::newRow("abc,5") << 0 << "abc,5" << QByteArray() << "500";
  // Hexadecimal 155CC is 87500, taken as MHz and multiplied by 1000. The result still fits a
  // 32-bit integer, so it is refused as out of range rather than unreadable.
  QTest::newRow("hexadecimal whole part") << 0 << "&H155CC,0" << QByteArray() << "87500000";
  QTest::newRow("octal whole part") << 0 << "&O12,0" << QByteArray() << "10000";
}

void TestFm::validation() {
  QFETCH(int, box);
  QFETCH(QString, text);
  QFETCH(QByteArray, stored);
  QFETCH(QString, status);
  SettingsWindow& window = w_->window();
  for (int k = 0; k < kFmSlots; ++k) type(window.fm.boxes[k], QStringLiteral("99.0"));  // every other box valid
  type(window.fm.boxes[box], text);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);  // typing warns, and writes nothing
  const QByteArray before = slot(window, box);
  QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
  if (stored.isEmpty()) {
    QCOMPARE(w_->platform().messages, QStringList{text::kFrequencyRefused});
    QCOMPARE(window.statusLine->text(), status);
    QCOMPARE(slot(window, box), before);
  } else {
    QCOMPARE(w_->platform().messages, QStringList());
    QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
    QCOMPARE(slot(window, box).left(3), stored);
  }
  QCOMPARE(window.fm.boxes[box]->text(), text);  // nothing is reformatted
  for (int k = 0; k < kFmSlots; ++k)
    if (k != box) QCOMPARE(window.image().frequency(k), 99000);
}

void TestFm::slotTailIsNeverWritten() {
  SettingsWindow& window = w_->window();
  const QByteArray before = window.image().fileBytes();
  for (int k = 0; k < kFmSlots; ++k) type(window.fm.boxes[k], QStringLiteral("%1.%2").arg(88 + k).arg(k));
  QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
  QCOMPARE(w_->platform().messages, QStringList());
  for (int k = 0; k < kFmSlots; ++k) {
    QCOMPARE(window.image().frequency(k), (88 + k) * 1000 + 100 * k);
    QCOMPARE(slot(window, k).mid(3), before.mid(120 + 6 * k + 3, 3));
  }
}

void TestFm::runStopsAtAnUnreadableBox_data() {
  QTest::addColumn<int>("box");
  QTest::addColumn<QString>("text");
  // 108 would be within the range, but without a separator the text is not read at all.
  QTest::newRow("108 in B, no separator") << 1 << "108";
  QTest::newRow("empty C") << 2 << "";
  QTest::newRow("C still a blank") << 2 << " ";
  // 9999999 * 1000 is beyond a 32-bit integer, and this counts as unreadable, not as out of range.
  QTest::newRow("9999999,0 in A") << 0 << "9999999,0";
  QTest::newRow("beyond any number in A") << 0 << "1E400,0";
  QTest::newRow("J") << 9 << "x";
}

void TestFm::runStopsAtAnUnreadableBox() {
  QFETCH(int, box);
  QFETCH(QString, text);
  SettingsWindow& window = w_->window();
  for (int k = 0; k < kFmSlots; ++k)
    type(window.fm.boxes[k], k < box ? QStringLiteral("101.3") : QStringLiteral("50,0"));  // after: out of range
  if (text == QStringLiteral(" "))
    window.fm.boxes[box]->setText(text);
  else
    type(window.fm.boxes[box], text);
  const SettingsImage before = window.image();
  QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
  // Boxes before it are stored; no box after it is looked at (none says "erreur").
  QCOMPARE(w_->platform().messages,
           QStringList{QStringLiteral("mauvaise valeur pour la fréquence  ") + QString::number(box + 1)});
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  for (int k = 0; k < kFmSlots; ++k) QCOMPARE(window.image().frequency(k), k < box ? 101300 : before.frequency(k));
}

void TestFm::twoRefusedBoxes() {
  SettingsWindow& window = w_->window();
  for (int k = 0; k < kFmSlots; ++k) type(window.fm.boxes[k], QStringLiteral("95.0"));
  type(window.fm.boxes[2], QStringLiteral("120,0"));
  type(window.fm.boxes[6], QStringLiteral("80,5"));
  QStringList seen;
  w_->platform().onMessage = [&](const QString&) { seen << window.statusLine->text(); };
  QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
  QCOMPARE(w_->platform().messages, (QStringList{text::kFrequencyRefused, text::kFrequencyRefused}));
  // The status line shows each value after its box is closed.
  QCOMPARE(seen, (QStringList{text::kUnsavedWarning, QStringLiteral("120000")}));
  QCOMPARE(window.statusLine->text(), QStringLiteral("80500"));
  QCOMPARE(window.image().frequency(3), 95000);
}

void TestFm::typedButNotValidated() {
  SettingsWindow& window = w_->window();
  const QByteArray player = w_->playerBytes();
  type(window.fm.boxes[0], QStringLiteral("104.3"));
  w_->platform().answerQueue = {1};  // written without it
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(w_->platform().questions.size(), 1);
  QCOMPARE(w_->playerBytes(), player);  // not in the image, so not written
  QTest::mouseClick(window.reloadButton, Qt::LeftButton);
  QVERIFY(window.fm.boxes[0]->text() != QStringLiteral("104.3"));  // and lost on the next load
}

void TestFm::writeAsksAboutBoxesNotValidated_data() {
  QTest::addColumn<bool>("backup");    // "Sauvegarde " rather than "Ecrire ovaro"
  QTest::addColumn<QString>("typed");  // into box D
  QTest::addColumn<QList<int>>("answers");
  QTest::addColumn<int>("questions");  // asked
  QTest::addColumn<bool>("refused");   // the validation said "erreur"
  QTest::addColumn<int>("written");    // box D's frequency in the file written; 0: nothing written
  for (bool backup : {false, true}) {
    const char* to = backup ? "backup: " : "player: ";
    QTest::addRow("%svalidate, then write", to) << backup << "88.0" << QList<int>{0} << 1 << false << 88000;
    // -1 stands for a file that is written with the frequency box D had before the typing.
    QTest::addRow("%swrite without it", to) << backup << "88.0" << QList<int>{1} << 1 << false << -1;
    QTest::addRow("%scancel", to) << backup << "88.0" << QList<int>{2} << 1 << false << 0;
    // A refused frequency leaves the box apart from the image: asked again.
    QTest::addRow("%srefused, then cancel", to) << backup << "108,5" << QList<int>{0, 2} << 2 << true << 0;
    QTest::addRow("%srefused, then without it", to) << backup << "108,5" << QList<int>{0, 1} << 2 << true << -1;
    // "88" has no separator, so the validation reports an unreadable box instead of a refusal, and
    // the question comes back just the same.
    QTest::addRow("%sunreadable, then without it", to) << backup << "88" << QList<int>{0, 1} << 2 << false << -1;
  }
}

void TestFm::writeAsksAboutBoxesNotValidated() {
  QFETCH(bool, backup);
  QFETCH(QString, typed);
  QFETCH(QList<int>, answers);
  QFETCH(int, questions);
  QFETCH(bool, refused);
  QFETCH(int, written);
  SettingsWindow& window = w_->window();
  FakePlatform& platform = w_->platform();
  const int before = window.image().frequency(3);
  const QString path = backup ? w_->backupPath() : w_->playerPath();
  const QByteArray file = readBytes(path);  // no backup yet: empty
  type(window.fm.boxes[3], typed);
  platform.answerQueue = answers;
  platform.unqueuedAnswer = -1;  // a question more is a fault
  QTest::mouseClick(backup ? window.writeBackupButton : window.writePlayerButton, Qt::LeftButton);

  const text::Destination to = backup ? text::Destination::kBackup : text::Destination::kPlayer;
  QCOMPARE(platform.questions, QStringList(questions, text::unvalidatedFrequencies({QStringLiteral("D")}, to)));
  QCOMPARE(platform.offeredAnswers, text::unvalidatedAnswers(1, to));
  QVERIFY(platform.answerQueue.isEmpty());
  QStringList messages;
  if (refused) messages << text::kFrequencyRefused;
  if (typed == QStringLiteral("88")) messages << QStringLiteral("mauvaise valeur pour la fréquence  4");
  QCOMPARE(platform.messages, messages);
  if (written == 0) {
    QCOMPARE(readBytes(path), file);  // not written at all
    QCOMPARE(window.statusLine->text(), refused ? QStringLiteral("108500") : text::kUnsavedWarning);
    return;
  }
  SettingsImage onFile;
  onFile.load(readBytes(path));
  QCOMPARE(onFile.frequency(3), written > 0 ? written : before);
  QCOMPARE(readBytes(path), window.image().fileBytes());
  QCOMPARE(window.statusLine->text(), backup ? text::kBackupWritten : text::kWrittenToPlayer);
}

void TestFm::noQuestionWhenTheBoxesAgree() {
  SettingsWindow& window = w_->window();
  FakePlatform& platform = w_->platform();
  platform.unqueuedAnswer = 2;  // an unexpected question stops the write
  // As loaded; and holding the stored value in another form ("87.5" for "87,5").
  const int stored = window.image().frequency(0);
  QString other = formatFrequency(stored, QStringLiteral("."));
  if (other == window.fm.boxes[0]->text()) other = formatFrequency(stored, QStringLiteral(","));
  type(window.fm.boxes[0], other + QStringLiteral("9"));  // a second decimal is dropped by the validation too
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QTest::mouseClick(window.writeBackupButton, Qt::LeftButton);
  QCOMPARE(platform.questions, QStringList());
  QCOMPARE(w_->playerBytes(), window.image().fileBytes());
  QCOMPARE(readBytes(w_->backupPath()), window.image().fileBytes());
  // Two rows are named together.
  type(window.fm.boxes[3], QStringLiteral("90.0"));
  type(window.fm.boxes[5], QStringLiteral(""));
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(platform.questions, QStringList{text::unvalidatedFrequencies({QStringLiteral("D"), QStringLiteral("F")},
                                                                        text::Destination::kPlayer)});
  QVERIFY(platform.questions.first().startsWith(
      QStringLiteral("Les fréquences FM des cases D et F n'ont pas été validées")));
  QCOMPARE(platform.offeredAnswers, (QStringList{QStringLiteral("Valider puis écrire"),
                                                 QStringLiteral("Écrire sans elles"), QStringLiteral("Annuler")}));
}

void TestFm::separatorOfTheLocale() {
  // Arabic, like Persian and Urdu, writes decimals with U+066B.
  const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
  const QString separator(QChar(0x066B));
  QCOMPARE(arabic.decimalPoint(), separator);
  QLocale::setDefault(arabic);
  const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.reloadButton, Qt::LeftButton);  // the boxes written anew
  for (int k = 0; k < kFmSlots; ++k)
    QCOMPARE(window.fm.boxes[k]->text(), formatFrequency(window.image().frequency(k), separator));
  // Boxes the program filled validate to what they hold.
  const SettingsImage loaded = window.image();
  QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
  QCOMPARE(w_->platform().messages, QStringList());
  QCOMPARE(window.image(), loaded);
  // Typed with that separator, a point or a comma.
  type(window.fm.boxes[1], QStringLiteral("99") + separator + QStringLiteral("5"));
  type(window.fm.boxes[2], QStringLiteral("99.6"));
  type(window.fm.boxes[3], QStringLiteral("99,7"));
  type(window.fm.boxes[4],
       QStringLiteral("1.0") + separator + QStringLiteral("2"));  // a point anywhere makes it the separator
  QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
  QCOMPARE(w_->platform().messages, QStringList{text::kFrequencyRefused});
  QCOMPARE(window.statusLine->text(), QStringLiteral("1000"));
  QCOMPARE(window.image().frequency(1), 99500);
  QCOMPARE(window.image().frequency(2), 99600);
  QCOMPARE(window.image().frequency(3), 99700);
  QCOMPARE(window.image().frequency(4), loaded.frequency(4));
}

void TestFm::rowsKToTAreOutOfReach() {
  SettingsWindow& window = w_->window();
  for (int k = 0; k < 20; ++k) {
    QCOMPARE(window.fm.boxes[k]->isEnabled(), k < 10);
    QVERIFY(!window.fm.presetGroup->button(k)->isEnabled());
    QCOMPARE(window.fm.rowLetters[k]->text(), QString(QChar(u'A' + k)));
  }
  QCOMPARE(window.fm.boxes[15]->text(), QStringLiteral(" "));
  window.fm.boxes[15]->setText(QStringLiteral("88.8"));  // set by the system, never validated
  type(window.fm.boxes[0], QStringLiteral("88.0"));
  for (int k = 1; k < kFmSlots; ++k) type(window.fm.boxes[k], QStringLiteral("88.0"));
  QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
  QCOMPARE(w_->platform().messages, QStringList());
}

void TestFm::rowsKToTLookDisabled() {
  SettingsWindow& window = w_->window();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  // The background as drawn, left of the right-aligned text.
  auto background = [](QLineEdit* box) { return box->grab().toImage().pixelColor(4, box->height() / 2); };
  for (int k : {10, 15, 19}) {
    QCOMPARE(boxColour(window.fm.boxes[k]), kBoxWhite);  // the colour the system gave it stays
    const QColor enabled = background(window.fm.boxes[k - 10]);
    const QColor disabled = background(window.fm.boxes[k]);
    QCOMPARE(enabled, kBoxWhite);
    QVERIFY2(disabled.lightness() < enabled.lightness() - 25,
             qPrintable(disabled.name() + QStringLiteral(" ") + enabled.name()));
  }
  // A station transfer's light cyan still shows through, greyed.
  setBoxColour(window.fm.boxes[12], kBoxNextTarget);
  const QColor target = background(window.fm.boxes[12]);
  QVERIFY2(target.blue() > target.red() + 15 && target.lightness() < kBoxNextTarget.lightness() - 20,
           qPrintable(target.name()));
}

void TestFm::choosingTheTargetBox() {
  SettingsWindow& window = w_->window();
  QCOMPARE(window.nextFmBox(), qint16(0));
  for (int k = 0; k < 20; ++k) QCOMPARE(boxColour(window.fm.boxes[k]), kBoxWhite);  // none highlighted at first
  // Boxes 15..19 keep any colour they have.
  QPalette cyan = window.fm.boxes[17]->palette();
  cyan.setColor(QPalette::Base, kBoxNextTarget);
  window.fm.boxes[17]->setPalette(cyan);
  window.fm.boxes[12]->setPalette(cyan);
  QTest::mouseClick(window.fm.boxes[2], Qt::LeftButton);
  QCOMPARE(window.nextFmBox(), qint16(2));
  for (int k = 0; k < 20; ++k) {
    const QColor expected = k == 2 ? kBoxChosen : k == 17 ? kBoxNextTarget : kBoxWhite;
    QCOMPARE(boxColour(window.fm.boxes[k]), expected);
  }
  QTest::mouseDClick(window.fm.boxes[7], Qt::LeftButton);
  QCOMPARE(window.nextFmBox(), qint16(7));
  QCOMPARE(boxColour(window.fm.boxes[7]), kBoxChosen);
  QCOMPARE(boxColour(window.fm.boxes[2]), kBoxWhite);
}

void TestFm::loadingChangesNoColour() {
  SettingsWindow& window = w_->window();
  QTest::mouseClick(window.fm.boxes[4], Qt::LeftButton);
  w_->reload(cleanSettingsFile(13));
  QCOMPARE(window.nextFmBox(), qint16(4));
  QCOMPARE(boxColour(window.fm.boxes[4]), kBoxChosen);
}

namespace {

// The FM page of a window shown and active, with a one-city directory, for
// the keyboard alone.
struct KeyboardFm {
  KeyboardFm()
      : w(cleanSettingsFile(12), {}, windows1252(QStringLiteral("Paris1;Paris;87.8;France Inter;104.3;RTL\r\n"))) {
    window().show();
    QApplication::setActiveWindow(&window());
    QTest::mouseClick(window().fmPageButton, Qt::LeftButton);
    window().fmPageButton->setFocus();
  }
  SettingsWindow& window() { return w.window(); }
  // The box a screen reader hears as the target, checked against nextFmBox.
  int target() {
    QStringList described;
    for (int k = 0; k < kFmBoxes; ++k)
      if (window().fm.boxes[k]->accessibleDescription() == text::kTargetBoxDescription)
        described << QString::number(k);
    return described.join(QLatin1Char(',')) == QString::number(window().nextFmBox()) ? int(window().nextFmBox()) : -1;
  }
  // The boxes coloured as chosen.
  QList<int> coloured() {
    QList<int> out;
    for (int k = 0; k < kFmBoxes; ++k)
      if (boxColour(window().fm.boxes[k]) == kBoxChosen) out << k;
    return out;
  }
  static void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
  // Tab (or Shift+Tab) until the keyboard is in `to`, the boxes passed
  // checked against the target they must leave alone.
  bool tabTo(QWidget* to, Qt::Key key, int targetMeanwhile) {
    for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != to; ++tabs) {
      press(key);
      if (target() != targetMeanwhile) return false;
    }
    return QApplication::focusWidget() == to;
  }
  // A station chosen from the keyboard, and Enter: its frequency.
  QString transfer() {
    press(Qt::Key_Down);
    const QListWidgetItem* line = window().fm.stationList->currentItem();
    if (!line || !line->isSelected()) return QStringLiteral("(no station chosen)");
    press(Qt::Key_Return);
    return line->text().section(QLatin1Char(' '), 0, 0);
  }

  StartedWindow w;
};

}  // namespace

void TestFm::tabPassesThroughTheBoxes() {
  // Tab goes through boxes "A" to "J" on its way to the station list: none
  // of them is chosen for passing, so the station goes to the box chosen
  // before ("A" at first); Shift+Tab back through them chooses none either.
  KeyboardFm fm;
  SettingsWindow& window = fm.window();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QCOMPARE(fm.target(), 0);
  QVERIFY(fm.tabTo(window.fm.boxes[9], Qt::Key_Tab, 0));
  QVERIFY(fm.tabTo(window.fm.stationList, Qt::Key_Tab, 0));
  QCOMPARE(fm.coloured(), QList<int>());  // as the window opened
  const QString station = fm.transfer();
  QCOMPARE(window.fm.boxes[0]->text(), station);
  QCOMPARE(fm.target(), 1);  // the next box, as after a double-click
  QVERIFY(fm.tabTo(window.fm.boxes[0], Qt::Key_Backtab, 1));
  QVERIFY(fm.tabTo(window.fm.boxes[9], Qt::Key_Tab, 1));
  // Focus that comes back with the window, or from code, chooses nothing.
  QApplication::setActiveWindow(nullptr);
  window.fm.boxes[3]->setFocus();
  QApplication::setActiveWindow(&window);
  QCOMPARE(QApplication::focusWidget(), window.fm.boxes[3]);
  QCOMPARE(fm.target(), 1);
}

void TestFm::keyboardChoosesTheTargetBox_data() {
  QTest::addColumn<QList<int>>("keys");  // pressed in box "C", reached with Tab
  QTest::addColumn<QString>("text");     // box "C" afterwards; "(as loaded)": unchanged
  QTest::addColumn<bool>("toCities");    // the keyboard goes on to the city list
  QTest::newRow("Space") << QList<int>{Qt::Key_Space} << "(as loaded)" << false;
  // Once the box is chosen, Space types a blank as any key types its character.
  QTest::newRow("Space twice") << QList<int>{Qt::Key_Space, Qt::Key_Space} << " " << false;
  QTest::newRow("a digit typed") << QList<int>{Qt::Key_9} << "9" << false;
  QTest::newRow("Backspace") << QList<int>{Qt::Key_Backspace} << "" << false;
  QTest::newRow("Enter") << QList<int>{Qt::Key_Return} << "(as loaded)" << true;
}

void TestFm::keyboardChoosesTheTargetBox() {
  // A key in a box chooses it as a click does, colour and all; the station
  // chosen afterwards goes there, however many boxes Tab passes on the way.
  QFETCH(QList<int>, keys);
  QFETCH(QString, text);
  QFETCH(bool, toCities);
  KeyboardFm fm;
  SettingsWindow& window = fm.window();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QLineEdit* c = window.fm.boxes[2];
  const QString loaded = c->text();
  QVERIFY(fm.tabTo(c, Qt::Key_Tab, 0));
  QCOMPARE(c->selectedText(), loaded);  // Tab selects the whole text, which a blank typed would replace
  for (int key : keys) fm.press(Qt::Key(key));
  QCOMPARE(fm.target(), 2);
  QCOMPARE(fm.coloured(), QList<int>{2});
  QCOMPARE(c->text(), text == QStringLiteral("(as loaded)") ? loaded : text);
  QCOMPARE(QApplication::focusWidget(), toCities ? static_cast<QWidget*>(window.fm.cityList) : c);
  QVERIFY(fm.tabTo(window.fm.stationList, Qt::Key_Tab, 2));
  const QString station = fm.transfer();
  QCOMPARE(c->text(), station);
  QCOMPARE(fm.target(), 3);
  QCOMPARE(fm.coloured(), QList<int>{});  // the light cyan of a transfer's next box instead
  QCOMPARE(boxColour(window.fm.boxes[3]), kBoxNextTarget);
}

QTEST_MAIN(TestFm)
#include "tst_fm.moc"
