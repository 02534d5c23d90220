// Undo and redo through the real widgets and keys: Ctrl+Z undoes the last
// edit, Ctrl+Maj+Z and Ctrl+Y redo it, across the pages, each user action
// one step; the controls and the image go back together, and the status
// line's unsaved-change warning follows the player's file as last read or
// written.
#include "messages.h"
#include "support/settings_files.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

const QByteArray kStations = "Paris1;Paris;87.8;France Inter;104.3;RTL\r\n";

// Keys as a user presses them, to the control that has the focus.
void press(SettingsWindow& window, QKeyCombination key) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &window, key.key(), key.keyboardModifiers());
}
void undo(SettingsWindow& window) { press(window, Qt::CTRL | Qt::Key_Z); }
void redo(SettingsWindow& window) { press(window, Qt::CTRL | Qt::SHIFT | Qt::Key_Z); }
void redoWithY(SettingsWindow& window) { press(window, Qt::CTRL | Qt::Key_Y); }

Page shownPage(SettingsWindow& window) {
  for (Page page : {Page::General, Page::Fm, Page::Parameters, Page::Equalizer, Page::Srs})
    if (pageButton(window, page)->isChecked()) return page;
  return Page::General;
}

void showPage(SettingsWindow& window, Page page) { QTest::mouseClick(pageButton(window, page), Qt::LeftButton); }

// Types over an FM box's text, key by key.
void typeInto(QLineEdit* box, const QString& text) {
  QTest::mouseClick(box, Qt::LeftButton);
  box->selectAll();
  QTest::keyClicks(box, text);
}

void stepSlider(LevelScrollBar* slider) {
  slider->setFocus();
  QTest::keyClick(slider, slider->level() < slider->topLevel() ? Qt::Key_Up : Qt::Key_Down);
}

void choosePreset(SettingsWindow& window, const QString& name) {
  window.equalizer.presetList->setFocus();
  window.equalizer.presetList->setCurrentIndex(window.equalizer.presetList->findText(name));
}

void doubleClickStation(SettingsWindow& window, int line) {
  const QRect rect = window.fm.stationList->visualItemRect(window.fm.stationList->item(line));
  QTest::mouseClick(window.fm.stationList->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(window.fm.stationList->viewport(), Qt::LeftButton, {}, rect.center());
}

// A window on a player whose file loads cleanly, a backup apart from it in
// every field, and a station directory; shown and active, so that its keys work.
class ShownWindow : public StartedWindow {
 public:
  ShownWindow() : StartedWindow(contrastingSettingsFile(0), contrastingSettingsFile(1), kStations) {
    window().show();
    window().activateWindow();
  }
  bool ready() { return QTest::qWaitForWindowActive(&window()); }
};

}  // namespace

class TestUndo : public QObject {
  Q_OBJECT

 private slots:
  void eachActionOneStep_data();
  void eachActionOneStep();
  void acrossPagesAndAWrite();
  void typingInABoxIsUndoneFirst();
  void undoneThenEditedAnew();
  void aBadValueIsToldOnce();
};

void TestUndo::eachActionOneStep_data() {
  // What is set up first (no step), the action (one step), the page it is
  // made on (undo and redo show it again; a load leaves the page shown),
  // and the status line once undone and once redone.
  QTest::addColumn<QString>("setUp");
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("page");  // a Page, or -1 for a load
  QTest::addColumn<QString>("undoneStatus");
  QTest::addColumn<QString>("redoneStatus");
  const QString loaded = text::kFileLoaded;
  const QString unsaved = text::kUnsavedWarning;
  const int load = -1;
  QTest::newRow("an option") << ""
                             << "option" << int(Page::Parameters) << loaded << unsaved;
  QTest::newRow("an option of the home page") << ""
                                              << "home option" << int(Page::General) << loaded << unsaved;
  QTest::newRow("a contrast step") << ""
                                   << "contrast" << int(Page::General) << loaded << unsaved;
  // The SRS sliders leave the status line alone; undone and redone, it tells the truth.
  QTest::newRow("a TruBass step") << ""
                                  << "trubass" << int(Page::Srs) << loaded << unsaved;
  QTest::newRow("a band step on jazz") << "jazz"
                                       << "band" << int(Page::Equalizer) << loaded << unsaved;
  QTest::newRow("Valeurs par défaut: five bands") << "jazz"
                                                  << "built-in" << int(Page::Equalizer) << loaded << unsaved;
  QTest::newRow("Mise à normal: five bands") << "jazz"
                                             << "flat" << int(Page::Equalizer) << loaded << unsaved;
  // The boxes typed before keep their text: undone, they are not validated again.
  QTest::newRow("FM boxes validated") << "type B and C"
                                      << "validate" << int(Page::Fm) << unsaved << unsaved;
  QTest::newRow("a station into C") << "box C"
                                    << "transfer" << int(Page::Fm) << loaded << unsaved;
  // Box K is no setting of the player's file.
  QTest::newRow("a station into K") << "box K"
                                    << "transfer" << int(Page::Fm) << loaded << loaded;
  QTest::newRow("Lire sauvegarde") << ""
                                   << "read backup" << load << loaded << unsaved;
  // The player's own file read over the settings shown: undone, they are
  // what the player no longer holds.
  QTest::newRow("lire ovaro") << ""
                              << "read player" << load << unsaved << loaded;
  QTest::newRow("a history entry loaded") << ""
                                          << "history entry" << load << loaded << unsaved;
}

void TestUndo::eachActionOneStep() {
  QFETCH(QString, setUp);
  QFETCH(QString, action);
  QFETCH(int, page);
  QFETCH(QString, undoneStatus);
  QFETCH(QString, redoneStatus);
  ShownWindow w;
  QVERIFY(w.ready());
  SettingsWindow& window = w.window();
  if (setUp == QStringLiteral("jazz")) {
    showPage(window, Page::Equalizer);
    choosePreset(window, QStringLiteral("jazz"));
  }
  if (setUp == QStringLiteral("type B and C")) {
    showPage(window, Page::Fm);
    typeInto(window.fm.boxes[1], QStringLiteral("101,3"));
    typeInto(window.fm.boxes[2], QStringLiteral("88,0"));
  }
  if (setUp == QStringLiteral("box C")) {
    showPage(window, Page::Fm);
    QTest::mouseClick(window.fm.boxes[2], Qt::LeftButton);
  }
  if (setUp == QStringLiteral("box K")) {
    showPage(window, Page::Fm);
    WindowAccess::nextFmBox(window) = 10;  // as after transfers into A to J
  }
  const QStringList before = shownControls(window);
  const QByteArray imageBefore = window.image().fileBytes();

  if (action == QStringLiteral("option")) {
    showPage(window, Page::Parameters);
    OptionArray* group = window.parameters.repeatModeGroup;
    choose(group->button(group->selected() == 1 ? 2 : 1));
  } else if (action == QStringLiteral("home option")) {
    OptionArray* group = window.general.abRecGroup;
    choose(group->button(group->selected() == 1 ? 2 : 1));
  } else if (action == QStringLiteral("contrast")) {
    stepSlider(window.general.contrastSlider);
  } else if (action == QStringLiteral("trubass")) {
    showPage(window, Page::Srs);
    stepSlider(window.srs.trubassSlider);
  } else if (action == QStringLiteral("band")) {
    stepSlider(window.equalizer.bandSliders[2]);
  } else if (action == QStringLiteral("built-in")) {
    QTest::mouseClick(window.equalizer.builtInGainsButton, Qt::LeftButton);
  } else if (action == QStringLiteral("flat")) {
    QTest::mouseClick(window.equalizer.flatGainsButton, Qt::LeftButton);
  } else if (action == QStringLiteral("validate")) {
    QTest::mouseClick(window.fm.validateButton, Qt::LeftButton);
  } else if (action == QStringLiteral("transfer")) {
    doubleClickStation(window, 1);
  } else if (action == QStringLiteral("read backup")) {
    QTest::mouseClick(window.readBackupButton, Qt::LeftButton);
  } else if (action == QStringLiteral("read player")) {
    w.setPlayerBytes(contrastingSettingsFile(1));
    QTest::mouseClick(window.reloadButton, Qt::LeftButton);
  } else if (action == QStringLiteral("history entry")) {
    // "Charger dans la fenêtre" of the history window goes to this one call.
    window.loadSettingsAsEdit(contrastingSettingsFile(1));
  }
  QCOMPARE(w.platform().messages, QStringList());
  const QStringList after = shownControls(window);
  const QByteArray imageAfter = window.image().fileBytes();
  QVERIFY(after != before || imageAfter != imageBefore);
  // Where the action was made: undo shows that page again.
  const Page madeOn = shownPage(window);
  if (page >= 0) QCOMPARE(int(madeOn), page);
  const Page elsewhere = madeOn == Page::Srs ? Page::Fm : Page::Srs;
  showPage(window, elsewhere);

  undo(window);
  QCOMPARE(shownControls(window), before);
  QCOMPARE(window.image().fileBytes(), imageBefore);
  QCOMPARE(controlsDisagree(window), QString());
  QCOMPARE(shownPage(window), page >= 0 ? madeOn : elsewhere);
  QCOMPARE(window.statusLine->text(), undoneStatus);
  // One step: nothing before it to undo (start-up is none, nor was the set-up).
  undo(window);
  QCOMPARE(shownControls(window), before);
  QCOMPARE(window.image().fileBytes(), imageBefore);

  redo(window);
  QCOMPARE(shownControls(window), after);
  QCOMPARE(window.image().fileBytes(), imageAfter);
  QCOMPARE(controlsDisagree(window), QString());
  QCOMPARE(window.statusLine->text(), redoneStatus);
  redo(window);  // nothing more to redo
  QCOMPARE(window.image().fileBytes(), imageAfter);
  undo(window);
  QCOMPARE(window.image().fileBytes(), imageBefore);
  redoWithY(window);
  QCOMPARE(shownControls(window), after);
  QCOMPARE(window.image().fileBytes(), imageAfter);
  // Undo asks nothing and tells nothing; the player's file is never written by it.
  QCOMPARE(w.platform().messages, QStringList());
  QCOMPARE(w.platform().questions, QStringList());
  QCOMPARE(w.playerBytes(),
           action == QStringLiteral("read player") ? contrastingSettingsFile(1) : contrastingSettingsFile(0));
}

void TestUndo::acrossPagesAndAWrite() {
  ShownWindow w;
  QVERIFY(w.ready());
  SettingsWindow& window = w.window();
  const QByteArray read = window.image().fileBytes();
  // Start-up is no step.
  undo(window);
  QCOMPARE(window.image().fileBytes(), read);
  QCOMPARE(window.statusLine->text(), text::kFileLoaded);

  // Three edits on three pages, then "Ecrire ovaro".
  showPage(window, Page::Parameters);
  OptionArray* repeat = window.parameters.repeatModeGroup;
  const int repeatRead = repeat->selected();
  choose(repeat->button(repeatRead == 1 ? 2 : 1));
  const QByteArray one = window.image().fileBytes();
  showPage(window, Page::Equalizer);
  const int band = window.equalizer.bandSliders[0]->level();
  stepSlider(window.equalizer.bandSliders[0]);
  const QByteArray two = window.image().fileBytes();
  showPage(window, Page::General);
  stepSlider(window.general.contrastSlider);
  const QByteArray three = window.image().fileBytes();
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(w.playerBytes(), three);
  QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer);

  // Undone from the FM page, one edit after the other, each on its page; the
  // file stays written, and the warning says the window no longer shows it.
  showPage(window, Page::Fm);
  undo(window);
  QCOMPARE(window.image().fileBytes(), two);
  QCOMPARE(shownPage(window), Page::General);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  undo(window);
  QCOMPARE(window.image().fileBytes(), one);
  QCOMPARE(shownPage(window), Page::Equalizer);
  QCOMPARE(window.equalizer.bandSliders[0]->level(), band);
  undo(window);
  QCOMPARE(window.image().fileBytes(), read);
  QCOMPARE(shownPage(window), Page::Parameters);
  QCOMPARE(repeat->selected(), repeatRead);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  QCOMPARE(w.playerBytes(), three);
  QCOMPARE(controlsDisagree(window), QString());
  // Redone up to what was written: the warning goes, and the status line
  // says again what it said of the write.
  redo(window);
  redo(window);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  redoWithY(window);
  QCOMPARE(window.image().fileBytes(), three);
  QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer);
  // Undone, written again: the player's file follows the image, not the stack.
  undo(window);
  QTest::mouseClick(window.writePlayerButton, Qt::LeftButton);
  QCOMPARE(w.playerBytes(), two);
  redo(window);
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);
  undo(window);
  QCOMPARE(window.statusLine->text(), text::kWrittenToPlayer);
}

void TestUndo::typingInABoxIsUndoneFirst() {
  // In an FM box with typing of its own, Ctrl+Z undoes the typing, as in any
  // text box; once there is none, it is the window's undo.
  ShownWindow w;
  QVERIFY(w.ready());
  SettingsWindow& window = w.window();
  const QByteArray read = window.image().fileBytes();
  OptionArray* repeat = window.parameters.repeatModeGroup;
  showPage(window, Page::Parameters);
  choose(repeat->button(repeat->selected() == 1 ? 2 : 1));
  const QByteArray edited = window.image().fileBytes();
  showPage(window, Page::Fm);
  QLineEdit* box = window.fm.boxes[3];
  const QString loaded = box->text();
  typeInto(box, QStringLiteral("9"));
  QCOMPARE(box->text(), QStringLiteral("9"));
  QVERIFY(box->hasFocus());
  undo(window);
  QCOMPARE(box->text(), loaded);
  QCOMPARE(window.image().fileBytes(), edited);
  QCOMPARE(shownPage(window), Page::Fm);
  redo(window);  // the box's own redo first too
  QCOMPARE(box->text(), QStringLiteral("9"));
  QCOMPARE(window.image().fileBytes(), edited);
  undo(window);
  undo(window);  // the box has nothing more to undo: the option
  QCOMPARE(box->text(), loaded);
  QCOMPARE(window.image().fileBytes(), read);
  QCOMPARE(shownPage(window), Page::Parameters);
  // The same in the preset list's text.
  showPage(window, Page::Equalizer);
  QLineEdit* presetText = window.equalizer.presetList->lineEdit();
  window.equalizer.presetList->setFocus();
  presetText->selectAll();
  QTest::keyClicks(window.equalizer.presetList, QStringLiteral("xyz"));
  QCOMPARE(presetText->text(), QStringLiteral("xyz"));
  QVERIFY(!window.equalizer.bandSliders[0]->isEnabled());  // no preset named
  while (presetText->isUndoAvailable()) undo(window);
  QCOMPARE(window.chosenPreset(), 0);
  QCOMPARE(controlsDisagree(window), QString());
  redo(window);  // the text's own redo first
  QCOMPARE(presetText->text(), QStringLiteral("xyz"));
  redo(window);  // then the window's: the option again
  QCOMPARE(window.image().fileBytes(), edited);
}

void TestUndo::undoneThenEditedAnew() {
  // An edit made after an undo drops what could be redone; an FM box typed
  // into after an edit keeps its text when that edit is undone.
  ShownWindow w;
  QVERIFY(w.ready());
  SettingsWindow& window = w.window();
  const QByteArray read = window.image().fileBytes();
  showPage(window, Page::General);
  stepSlider(window.general.contrastSlider);
  const QByteArray contrast = window.image().fileBytes();
  undo(window);
  OptionArray* abRec = window.general.abRecGroup;
  choose(abRec->button(abRec->selected() == 1 ? 2 : 1));
  const QByteArray abRecChosen = window.image().fileBytes();
  redo(window);
  QCOMPARE(window.image().fileBytes(), abRecChosen);
  QVERIFY(abRecChosen != contrast);
  showPage(window, Page::Fm);
  typeInto(window.fm.boxes[0], QStringLiteral("99,9"));
  window.fm.cityList->setFocus();  // the box's own typing is not at hand
  undo(window);
  QCOMPARE(window.image().fileBytes(), read);
  QCOMPARE(window.fm.boxes[0]->text(), QStringLiteral("99,9"));
  QCOMPARE(window.statusLine->text(), text::kUnsavedWarning);  // a box not validated
}

void TestUndo::aBadValueIsToldOnce() {
  // A gain the slider cannot hold is told when the file is loaded; undo and
  // redo show it again without a word.
  QByteArray file = contrastingSettingsFile(0);
  file[gainOffset(0, 2)] = 45;
  file[gainOffset(0, 2) + 1] = 0;
  file[gainOffset(0, 2) + 2] = 0;
  StartedWindow w(file);
  SettingsWindow& window = w.window();
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  const QStringList told{text::gainOutOfRange(QStringLiteral("normal"), QStringLiteral("1K"), 45)};
  QCOMPARE(w.platform().messages, told);
  stepSlider(window.general.contrastSlider);
  undo(window);
  QCOMPARE(window.image().fileBytes(), file);
  QCOMPARE(window.equalizer.bandValues[2]->text(), QStringLiteral("45"));
  redo(window);
  undo(window);
  QCOMPARE(w.platform().messages, told);
  QVERIFY(!window.writePlayerButton->isEnabled());
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
