// Undo and redo through the real widgets and keys: Ctrl+Z undoes the last
// edit, Ctrl+Maj+Z and Ctrl+Y redo it, across the pages, each user action
// one step; the controls and the image go back together, and the status
// line's unsaved-change warning follows the player's file as last read or
// written.
#include "messages.h"
#include "support/window_access.h"
#include "support/window_fixture.h"

#include <QApplication>
#include <QTest>

using namespace ovaro;
using namespace ovaro::test;

namespace {

const QByteArray kStations = "Paris1;Paris;87.8;France Inter;104.3;RTL\r\n";

// Keys as a user presses them, to the control that has the focus.
void press(SettingsWindow& form, QKeyCombination key) {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus ? focus : &form, key.key(), key.keyboardModifiers());
}
void undo(SettingsWindow& form) { press(form, Qt::CTRL | Qt::Key_Z); }
void redo(SettingsWindow& form) { press(form, Qt::CTRL | Qt::SHIFT | Qt::Key_Z); }
void redoWithY(SettingsWindow& form) { press(form, Qt::CTRL | Qt::Key_Y); }

QPushButton* pageButton(SettingsWindow& form, Page page) {
  switch (page) {
    case Page::General: return form.generalPageButton;
    case Page::Fm: return form.fmPageButton;
    case Page::Parameters: return form.parametersPageButton;
    case Page::Equalizer: return form.equalizerPageButton;
    case Page::Srs: return form.srsPageButton;
  }
  return nullptr;
}

Page shownPage(SettingsWindow& form) {
  for (Page page : {Page::General, Page::Fm, Page::Parameters, Page::Equalizer, Page::Srs})
    if (pageButton(form, page)->isChecked()) return page;
  return Page::General;
}

void showPage(SettingsWindow& form, Page page) { QTest::mouseClick(pageButton(form, page), Qt::LeftButton); }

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

void choosePreset(SettingsWindow& form, const QString& name) {
  form.equalizer.presetList->setFocus();
  form.equalizer.presetList->setCurrentIndex(form.equalizer.presetList->findText(name));
}

void doubleClickStation(SettingsWindow& form, int line) {
  const QRect rect = form.fm.stationList->visualItemRect(form.fm.stationList->item(line));
  QTest::mouseClick(form.fm.stationList->viewport(), Qt::LeftButton, {}, rect.center());
  QTest::mouseDClick(form.fm.stationList->viewport(), Qt::LeftButton, {}, rect.center());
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
  SettingsWindow& form = w.window();
  if (setUp == QStringLiteral("jazz")) {
    showPage(form, Page::Equalizer);
    choosePreset(form, QStringLiteral("jazz"));
  }
  if (setUp == QStringLiteral("type B and C")) {
    showPage(form, Page::Fm);
    typeInto(form.fm.boxes[1], QStringLiteral("101,3"));
    typeInto(form.fm.boxes[2], QStringLiteral("88,0"));
  }
  if (setUp == QStringLiteral("box C")) {
    showPage(form, Page::Fm);
    QTest::mouseClick(form.fm.boxes[2], Qt::LeftButton);
  }
  if (setUp == QStringLiteral("box K")) {
    showPage(form, Page::Fm);
    WindowAccess::nextFmBox(form) = 10;  // as after transfers into A to J
  }
  const QStringList before = shownControls(form);
  const QByteArray imageBefore = form.image().fileBytes();

  if (action == QStringLiteral("option")) {
    showPage(form, Page::Parameters);
    OptionArray* group = form.parameters.repeatModeGroup;
    choose(group->button(group->selected() == 1 ? 2 : 1));
  } else if (action == QStringLiteral("home option")) {
    OptionArray* group = form.general.abRecGroup;
    choose(group->button(group->selected() == 1 ? 2 : 1));
  } else if (action == QStringLiteral("contrast")) {
    stepSlider(form.general.contrastSlider);
  } else if (action == QStringLiteral("trubass")) {
    showPage(form, Page::Srs);
    stepSlider(form.srs.trubassSlider);
  } else if (action == QStringLiteral("band")) {
    stepSlider(form.equalizer.bandSliders[2]);
  } else if (action == QStringLiteral("built-in")) {
    QTest::mouseClick(form.equalizer.builtInGainsButton, Qt::LeftButton);
  } else if (action == QStringLiteral("flat")) {
    QTest::mouseClick(form.equalizer.flatGainsButton, Qt::LeftButton);
  } else if (action == QStringLiteral("validate")) {
    QTest::mouseClick(form.fm.validateButton, Qt::LeftButton);
  } else if (action == QStringLiteral("transfer")) {
    doubleClickStation(form, 1);
  } else if (action == QStringLiteral("read backup")) {
    QTest::mouseClick(form.readBackupButton, Qt::LeftButton);
  } else if (action == QStringLiteral("read player")) {
    w.setPlayerBytes(contrastingSettingsFile(1));
    QTest::mouseClick(form.reloadButton, Qt::LeftButton);
  } else if (action == QStringLiteral("history entry")) {
    // "Charger dans la fenêtre" of the history window goes to this one call.
    form.loadSettingsAsEdit(contrastingSettingsFile(1));
  }
  QCOMPARE(w.platform().messages, QStringList());
  const QStringList after = shownControls(form);
  const QByteArray imageAfter = form.image().fileBytes();
  QVERIFY(after != before || imageAfter != imageBefore);
  // Where the action was made: undo shows that page again.
  const Page madeOn = shownPage(form);
  if (page >= 0) QCOMPARE(int(madeOn), page);
  const Page elsewhere = madeOn == Page::Srs ? Page::Fm : Page::Srs;
  showPage(form, elsewhere);

  undo(form);
  QCOMPARE(shownControls(form), before);
  QCOMPARE(form.image().fileBytes(), imageBefore);
  QCOMPARE(controlsDisagree(form), QString());
  QCOMPARE(shownPage(form), page >= 0 ? madeOn : elsewhere);
  QCOMPARE(form.statusLine->text(), undoneStatus);
  // One step: nothing before it to undo (start-up is none, nor was the set-up).
  undo(form);
  QCOMPARE(shownControls(form), before);
  QCOMPARE(form.image().fileBytes(), imageBefore);

  redo(form);
  QCOMPARE(shownControls(form), after);
  QCOMPARE(form.image().fileBytes(), imageAfter);
  QCOMPARE(controlsDisagree(form), QString());
  QCOMPARE(form.statusLine->text(), redoneStatus);
  redo(form);  // nothing more to redo
  QCOMPARE(form.image().fileBytes(), imageAfter);
  undo(form);
  QCOMPARE(form.image().fileBytes(), imageBefore);
  redoWithY(form);
  QCOMPARE(shownControls(form), after);
  QCOMPARE(form.image().fileBytes(), imageAfter);
  // Undo asks nothing and tells nothing; the player's file is never written by it.
  QCOMPARE(w.platform().messages, QStringList());
  QCOMPARE(w.platform().questions, QStringList());
  QCOMPARE(w.playerBytes(),
           action == QStringLiteral("read player") ? contrastingSettingsFile(1) : contrastingSettingsFile(0));
}

void TestUndo::acrossPagesAndAWrite() {
  ShownWindow w;
  QVERIFY(w.ready());
  SettingsWindow& form = w.window();
  const QByteArray read = form.image().fileBytes();
  // Start-up is no step.
  undo(form);
  QCOMPARE(form.image().fileBytes(), read);
  QCOMPARE(form.statusLine->text(), text::kFileLoaded);

  // Three edits on three pages, then "Ecrire ovaro".
  showPage(form, Page::Parameters);
  OptionArray* repeat = form.parameters.repeatModeGroup;
  const int repeatRead = repeat->selected();
  choose(repeat->button(repeatRead == 1 ? 2 : 1));
  const QByteArray one = form.image().fileBytes();
  showPage(form, Page::Equalizer);
  const int band = form.equalizer.bandSliders[0]->level();
  stepSlider(form.equalizer.bandSliders[0]);
  const QByteArray two = form.image().fileBytes();
  showPage(form, Page::General);
  stepSlider(form.general.contrastSlider);
  const QByteArray three = form.image().fileBytes();
  QTest::mouseClick(form.writePlayerButton, Qt::LeftButton);
  QCOMPARE(w.playerBytes(), three);
  QCOMPARE(form.statusLine->text(), text::kWrittenToPlayer);

  // Undone from the FM page, one edit after the other, each on its page; the
  // file stays written, and the warning says the window no longer shows it.
  showPage(form, Page::Fm);
  undo(form);
  QCOMPARE(form.image().fileBytes(), two);
  QCOMPARE(shownPage(form), Page::General);
  QCOMPARE(form.statusLine->text(), text::kUnsavedWarning);
  undo(form);
  QCOMPARE(form.image().fileBytes(), one);
  QCOMPARE(shownPage(form), Page::Equalizer);
  QCOMPARE(form.equalizer.bandSliders[0]->level(), band);
  undo(form);
  QCOMPARE(form.image().fileBytes(), read);
  QCOMPARE(shownPage(form), Page::Parameters);
  QCOMPARE(repeat->selected(), repeatRead);
  QCOMPARE(form.statusLine->text(), text::kUnsavedWarning);
  QCOMPARE(w.playerBytes(), three);
  QCOMPARE(controlsDisagree(form), QString());
  // Redone up to what was written: the warning goes, and the status line
  // says again what it said of the write.
  redo(form);
  redo(form);
  QCOMPARE(form.statusLine->text(), text::kUnsavedWarning);
  redoWithY(form);
  QCOMPARE(form.image().fileBytes(), three);
  QCOMPARE(form.statusLine->text(), text::kWrittenToPlayer);
  // Undone, written again: the player's file follows the image, not the stack.
  undo(form);
  QTest::mouseClick(form.writePlayerButton, Qt::LeftButton);
  QCOMPARE(w.playerBytes(), two);
  redo(form);
  QCOMPARE(form.statusLine->text(), text::kUnsavedWarning);
  undo(form);
  QCOMPARE(form.statusLine->text(), text::kWrittenToPlayer);
}

void TestUndo::typingInABoxIsUndoneFirst() {
  // In an FM box with typing of its own, Ctrl+Z undoes the typing, as in any
  // text box; once there is none, it is the window's undo.
  ShownWindow w;
  QVERIFY(w.ready());
  SettingsWindow& form = w.window();
  const QByteArray read = form.image().fileBytes();
  OptionArray* repeat = form.parameters.repeatModeGroup;
  showPage(form, Page::Parameters);
  choose(repeat->button(repeat->selected() == 1 ? 2 : 1));
  const QByteArray edited = form.image().fileBytes();
  showPage(form, Page::Fm);
  QLineEdit* box = form.fm.boxes[3];
  const QString loaded = box->text();
  typeInto(box, QStringLiteral("9"));
  QCOMPARE(box->text(), QStringLiteral("9"));
  QVERIFY(box->hasFocus());
  undo(form);
  QCOMPARE(box->text(), loaded);
  QCOMPARE(form.image().fileBytes(), edited);
  QCOMPARE(shownPage(form), Page::Fm);
  redo(form);  // the box's own redo first too
  QCOMPARE(box->text(), QStringLiteral("9"));
  QCOMPARE(form.image().fileBytes(), edited);
  undo(form);
  undo(form);  // the box has nothing more to undo: the option
  QCOMPARE(box->text(), loaded);
  QCOMPARE(form.image().fileBytes(), read);
  QCOMPARE(shownPage(form), Page::Parameters);
  // The same in the preset list's text.
  showPage(form, Page::Equalizer);
  QLineEdit* presetText = form.equalizer.presetList->lineEdit();
  form.equalizer.presetList->setFocus();
  presetText->selectAll();
  QTest::keyClicks(form.equalizer.presetList, QStringLiteral("xyz"));
  QCOMPARE(presetText->text(), QStringLiteral("xyz"));
  QVERIFY(!form.equalizer.bandSliders[0]->isEnabled());  // no preset named
  while (presetText->isUndoAvailable()) undo(form);
  QCOMPARE(form.chosenPreset(), 0);
  QCOMPARE(controlsDisagree(form), QString());
  redo(form);  // the text's own redo first
  QCOMPARE(presetText->text(), QStringLiteral("xyz"));
  redo(form);  // then the window's: the option again
  QCOMPARE(form.image().fileBytes(), edited);
}

void TestUndo::undoneThenEditedAnew() {
  // An edit made after an undo drops what could be redone; an FM box typed
  // into after an edit keeps its text when that edit is undone.
  ShownWindow w;
  QVERIFY(w.ready());
  SettingsWindow& form = w.window();
  const QByteArray read = form.image().fileBytes();
  showPage(form, Page::General);
  stepSlider(form.general.contrastSlider);
  const QByteArray contrast = form.image().fileBytes();
  undo(form);
  OptionArray* abRec = form.general.abRecGroup;
  choose(abRec->button(abRec->selected() == 1 ? 2 : 1));
  const QByteArray abRecChosen = form.image().fileBytes();
  redo(form);
  QCOMPARE(form.image().fileBytes(), abRecChosen);
  QVERIFY(abRecChosen != contrast);
  showPage(form, Page::Fm);
  typeInto(form.fm.boxes[0], QStringLiteral("99,9"));
  form.fm.cityList->setFocus();  // the box's own typing is not at hand
  undo(form);
  QCOMPARE(form.image().fileBytes(), read);
  QCOMPARE(form.fm.boxes[0]->text(), QStringLiteral("99,9"));
  QCOMPARE(form.statusLine->text(), text::kUnsavedWarning);  // a box not validated
}

void TestUndo::aBadValueIsToldOnce() {
  // A gain the slider cannot hold is told when the file is loaded; undo and
  // redo show it again without a word.
  QByteArray file = contrastingSettingsFile(0);
  file[gainOffset(0, 2)] = 45;
  file[gainOffset(0, 2) + 1] = 0;
  file[gainOffset(0, 2) + 2] = 0;
  StartedWindow w(file);
  SettingsWindow& form = w.window();
  form.show();
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
  const QStringList told{text::gainOutOfRange(QStringLiteral("normal"), QStringLiteral("1K"), 45)};
  QCOMPARE(w.platform().messages, told);
  stepSlider(form.general.contrastSlider);
  undo(form);
  QCOMPARE(form.image().fileBytes(), file);
  QCOMPARE(form.equalizer.bandValues[2]->text(), QStringLiteral("45"));
  redo(form);
  undo(form);
  QCOMPARE(w.platform().messages, told);
  QVERIFY(!form.writePlayerButton->isEnabled());
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
