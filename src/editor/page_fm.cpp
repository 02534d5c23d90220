// "Fréquences FM": the ten preset frequencies of the player (rows "A" to
// "J"; rows "K" to "T" are shown but have no place in the file), the box the
// next station goes to, and the station directory.
#include "form1.h"

#include "frequency_input.h"
#include "layout.h"

#include <QEvent>
#include <QKeyEvent>

namespace ovaro {
namespace {

// Chooses the target box on a click or double-click in an FM box.
class BoxClicks : public QObject {
 public:
  BoxClicks(QObject* parent, std::function<void(QObject*)> clicked) : QObject(parent), clicked_(std::move(clicked)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
      clicked_(watched);
    return false;
  }

 private:
  std::function<void(QObject*)> clicked_;
};

// Runs an action when Enter (or Return) is pressed in the watched widget.
class EnterAction : public QObject {
 public:
  EnterAction(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    action_();
    return true;
  }

 private:
  std::function<void()> action_;
};

}  // namespace

void Form1::buildFmPage() {
  Option2 = new OptionArray(QStringLiteral("Option2"), Freq_FM);
  auto* clicks = new BoxClicks(this, [this](QObject* box) {
    for (int k = 0; k < 20; ++k)
      if (Text1[k] == box) chooseTargetBox(k);
  });
  for (int k = 0; k < 20; ++k) {
    const int top = 240 + 240 * k;
    Label9[k] = makeLabel(Freq_FM, QStringLiteral("Label9_%1").arg(k), QString(QChar(u'A' + k)),
                          twipsRect(120, top, 255, 255));
    Text1[k] = place(new QLineEdit(QStringLiteral(" "), Freq_FM), QStringLiteral("Text1_%1").arg(k),
                     twipsRect(480, top, 975, 285));
    Text1[k]->setAlignment(Qt::AlignRight);
    Text1[k]->setAccessibleName(QStringLiteral("Fréquence ") + QChar(u'A' + k));
    // From the keyboard, Enter in a box makes it the target, as a click does.
    connect(Text1[k], &QLineEdit::returnPressed, this, [this, k] { chooseTargetBox(k); });
    Text1[k]->setEnabled(k < kFmSlots);
    Text1[k]->installEventFilter(clicks);
    setBoxColour(Text1[k], kBoxWhite);
    connect(Text1[k], &QLineEdit::textChanged, this, &Form1::warnUnsaved);
    auto* button = new QRadioButton(Freq_FM);
    button->setGeometry(twipsRect(1560, top, 255, 255));
    button->setEnabled(false);  // the page offers no way to change the player's preset
    button->setAccessibleName(QStringLiteral("Préréglage choisi sur l'ovaro : ") + QChar(u'A' + k));
    Option2->add(button);
  }
  Option2->select(0);
  bindIndexField(Option2, field::indice_fm, true);

  enreg_f_fm = place(new WrappingButton(QStringLiteral("    valide les fréquences FM"), Freq_FM), "enreg_f_fm",
                     twipsRect(1920, 3000, 1215, 855));
  Label16 = makeLabel(Freq_FM, "Label16",
                      QStringLiteral("Sélectionnez une des 15 fréquences FM puisSélectionnez votre ville , puis "
                                     "sélectionnez une station de radio. Vous pouvez alors double-cliquer sur le nom "
                                     "de la station  choisie  pour transférer la fréquence radio. dans la case "
                                     "sélectionnée. Vous pouvez également modifier à la main chacune des cases."),
                      twipsRect(1920, 3960, 4575, 1335));
  connect(enreg_f_fm, &QPushButton::clicked, this, &Form1::validateFrequencies);
  Combo2 = place(new QComboBox(Freq_FM), "Combo2", twipsRect(3360, 360, 3132, 315));
  List1 = place(new QListWidget(Freq_FM), "List1", twipsRect(3360, 960, 3132, 3012));
  // All lines one height, so that the list need not measure each one (which
  // takes a minute for a city with millions of stations). A station line is
  // one line of text; one from a quoted record holding a line end gets the
  // height of the others.
  List1->setUniformItemSizes(true);
  Combo2->setAccessibleName(QStringLiteral("Ville"));
  Combo2->setAccessibleDescription(QStringLiteral("Ville dont la liste montre les stations"));
  List1->setAccessibleName(QStringLiteral("Stations de la ville"));
  connect(Combo2, &QComboBox::currentIndexChanged, this, &Form1::selectCity);
  connect(List1, &QListWidget::itemDoubleClicked, this, &Form1::transferStation);
  List1->installEventFilter(new EnterAction(this, [this] { transferStation(); }));
}

void Form1::validateFrequencies() {
  // Boxes "A" to "J" in order; an accepted frequency goes into its slot at
  // once, a refused one is told and the run goes on, an unreadable one ends it.
  for (int k = 0; k < kFmSlots; ++k) {
    const FrequencyInput input = readFrequencyBox(Text1[k]->text());
    if (input.outcome != FrequencyInput::kValue) {
      platform_.message(QStringLiteral("mauvaise valeur pour la fréquence ") + QLatin1Char(' ') +
                        QString::number(k + 1));
      return;
    }
    if (!tab_reglages.encodeFrequency(k, input.khz)) {
      platform_.message(QStringLiteral("erreur"));
      Label10->setText(QString::number(input.khz));
    }
  }
}

void Form1::chooseTargetBox(int box) {
  case_fm = static_cast<qint16>(box);
  for (int k = 0; k < 15; ++k) setBoxColour(Text1[k], kBoxWhite);  // 15..19 keep theirs
  setBoxColour(Text1[box], kBoxChosen);
}

}  // namespace ovaro
