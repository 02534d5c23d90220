// "Fréquences FM": the ten preset frequencies of the player (rows "A" to
// "J"; rows "K" to "T" are shown but have no place in the file), the box the
// next station goes to, and the station directory.
#include "settings_window.h"

#include "accessibility.h"
#include "layout.h"
#include "messages.h"
#include "settings_text/frequency_text.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QToolTip>

namespace ovaro {
namespace {

constexpr int kFmBoxesWhitenedOnChoice = 15;

// Chooses the target box on a click or double-click in an FM box, and on
// Space in a box not chosen yet: a deliberate choice, that types no blank
// over the text Tab selected (in the box chosen, Space types as any key
// does). Tab and Shift+Tab only pass through the boxes on their way to the
// station list, after them.
class BoxChoice : public QObject {
 public:
  // choose: makes the box the chosen target; false when it already was.
  BoxChoice(QObject* parent, std::function<bool(QObject*)> choose) : QObject(parent), choose_(std::move(choose)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: choose_(watched); break;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) return choose_(watched);
        break;
      default: break;
    }
    return false;
  }

 private:
  std::function<bool(QObject*)> choose_;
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

// The text a combo box shows of its entry, in the edit field the style
// draws it in (one pixel in at each side, as Qt's styles draw it): the
// whole entry, or as much as fits and "…".
QString shownEntry(const QStyle* style, const QStyleOptionComboBox& box, const QWidget* widget) {
  const QRect field = style->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, widget);
  return box.fontMetrics.elidedText(box.currentText, Qt::ElideRight, field.width() - 2);
}

// The application's style, but a combo box's list drops down below the box
// with as many entries as it shows at once, as on Windows, instead of opening
// as a menu over it. A menu measures the text of every entry at each opening
// to be as wide as the widest one: seconds for a directory of a million cities.
// An entry too long for the box is shown cut, with "…", rather than clipped.
class DropDownListStyle : public QProxyStyle {
 public:
  DropDownListStyle() : QProxyStyle(QApplication::style()->name()) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (element != CE_ComboBoxLabel || box == nullptr || box->editable)
      return QProxyStyle::drawControl(element, option, painter, widget);
    QStyleOptionComboBox cut = *box;
    cut.currentText = shownEntry(this, *box, widget);
    QProxyStyle::drawControl(element, &cut, painter, widget);
  }
};

// The whole text of a list's entry as its tooltip, where the list cuts it:
// only the entry under the pointer is measured.
class CutEntryTip : public QObject {
 public:
  explicit CutEntryTip(QAbstractItemView* view) : QObject(view), view_(view) {
    view->viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex entry = view_->indexAt(help->pos());
    const QString text = entry.data().toString();
    const QRect shown = view_->visualRect(entry);
    // The room the list's delegate gives the text (QItemDelegate's margins).
    const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
    if (!entry.isValid() || view_->fontMetrics().horizontalAdvance(text) <= shown.width() - 2 * margin) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), text, view_->viewport(), shown);
    }
    return true;
  }

 private:
  QAbstractItemView* view_;
};

// One for the program's life: a widget does not own its style, and uses it
// until the very end of its destruction.
QStyle* dropDownListStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new DropDownListStyle;
    style->setParent(qApp);  // goes with the application
  }
  return style;
}

}  // namespace

void SettingsWindow::buildFmPage() {
  fm.presetGroup = new OptionArray(QStringLiteral("Option2"), fm.page);
  auto* choice = new BoxChoice(this, [this](QObject* box) {
    for (int k = 0; k < kFmBoxes; ++k) {
      if (fm.boxes[k] != box) continue;
      // Chosen by the user, and no transfer since: the box has the colour of a choice.
      const bool chosen = k == nextFmBox_ && fm.boxes[k]->palette().color(QPalette::Base) == kBoxChosen;
      chooseTargetBox(k);
      return !chosen;
    }
    return false;
  });
  for (int k = 0; k < kFmBoxes; ++k) {
    const int top = kPageTop + 240 * k;
    fm.rowLetters[k] = makeLabel(fm.page, QStringLiteral("Label9_%1").arg(k), QString(QChar(u'A' + k)),
                                 twipsRect(120, top, 255, 255));
    fm.boxes[k] = place(new FrequencyBox(QStringLiteral(" "), fm.page), QStringLiteral("Text1_%1").arg(k),
                        twipsRect(480, top, 975, 285));
    fm.boxes[k]->setAlignment(Qt::AlignRight);
    fm.boxes[k]->setAccessibleName(QStringLiteral("Fréquence ") + QChar(u'A' + k));
    // From the keyboard, typing in a box makes it the target, as a click
    // does; Enter does too, and takes the keyboard on to the city list, on
    // the way to the station list.
    connect(fm.boxes[k], &QLineEdit::textEdited, this, [this, k] { chooseTargetBox(k); });
    connect(fm.boxes[k], &QLineEdit::returnPressed, this, [this, k] {
      chooseTargetBox(k);
      fm.cityList->setFocus(Qt::OtherFocusReason);
    });
    fm.boxes[k]->setEnabled(k < kFmSlots);
    if (k >= kFmSlots) fm.boxes[k]->setFocusPolicy(Qt::NoFocus);  // nor announced as taking it
    fm.boxes[k]->installEventFilter(choice);
    setBoxColour(fm.boxes[k], kBoxWhite);
    connect(fm.boxes[k], &QLineEdit::textChanged, this, &SettingsWindow::warnUnsaved);
    auto* button = new QRadioButton(fm.page);
    button->setGeometry(twipsRect(1560, top, 255, 255));
    button->setEnabled(false);  // the page offers no way to change the player's preset
    button->setAccessibleName(kFmPresetChoiceCaption + QStringLiteral(" : ") + QChar(u'A' + k));
    fm.presetGroup->add(button);
  }
  fm.presetGroup->select(0);
  describeTargetBox();

  fm.validateButton = place(new WrappingButton(QStringLiteral("    valide les fréquences FM"), fm.page), "enreg_f_fm",
                            twipsRect(1920, 3000, 1215, 855));
  fm.instructions =
      makeLabel(fm.page, "Label16",
                QStringLiteral("Sélectionnez une des 15 fréquences FM puisSélectionnez votre ville , puis "
                               "sélectionnez une station de radio. Vous pouvez alors double-cliquer sur le nom "
                               "de la station  choisie  pour transférer la fréquence radio. dans la case "
                               "sélectionnée. Vous pouvez également modifier à la main chacune des cases."),
                twipsRect(1920, 3960, 4575, 1335));
  // Its last words go below it in a wider font, down to the page's border.
  fitText(fm.instructions, QRect(fm.instructions->pos(),
                                 QPoint(fm.instructions->geometry().right(), fm.page->contentsRect().bottom())));
  connect(fm.validateButton, &QPushButton::clicked, this, &SettingsWindow::validateFrequencies);
  fm.cityList = place(new QComboBox(fm.page), "Combo2", twipsRect(3360, 360, 3132, 315));
  fm.stationList = place(new QListWidget(fm.page), "List1", twipsRect(3360, 960, 3132, 3012));
  // All lines one height, so that the list need not measure each one (which
  // takes a minute for a city with millions of stations). A station line is
  // one line of text; one from a quoted record holding a line end gets the
  // height of the others.
  fm.stationList->setUniformItemSizes(true);
  // The same for the list of cities that the combo box opens, which drops
  // down below it. An entry is one line of text, and a long one is shortened
  // when loaded.
  fm.cityList->setStyle(dropDownListStyle());
  if (auto* cities = qobject_cast<QListView*>(fm.cityList->view())) cities->setUniformItemSizes(true);
  // A city's whole name, where the box shows it cut, in its tooltip; the
  // list's entries in theirs.
  connect(fm.cityList, &QComboBox::currentIndexChanged, this, [this] {
    QStyleOptionComboBox box;
    box.initFrom(fm.cityList);
    box.currentText = fm.cityList->currentText();
    const bool cut = shownEntry(fm.cityList->style(), box, fm.cityList) != box.currentText;
    fm.cityList->setToolTip(cut ? box.currentText : QString());
  });
  new CutEntryTip(fm.cityList->view());
  fm.cityList->setAccessibleName(QStringLiteral("Ville"));
  fm.cityList->setAccessibleDescription(QStringLiteral("Ville dont la liste montre les stations"));
  fm.stationList->setAccessibleName(QStringLiteral("Stations de la ville"));
  currentItemOnlyWithFocus(fm.stationList);
  currentItemOnlyWithFocus(fm.cityList->view());
  connect(fm.cityList, &QComboBox::currentIndexChanged, this, &SettingsWindow::selectCity);
  connect(fm.stationList, &QListWidget::itemDoubleClicked, this, &SettingsWindow::transferStation);
  fm.stationList->installEventFilter(new EnterAction(this, [this] { transferStation(); }));
}

void SettingsWindow::validateFrequencies() {
  const EditStep step(*this);
  // Boxes "A" to "J" in order; an accepted frequency goes into its slot at
  // once, a refused one is told and the run goes on, an unreadable one ends it.
  for (int k = 0; k < kFmSlots; ++k) {
    const FrequencyInput input = readFrequencyBox(fm.boxes[k]->text(), fmBoxSeparator());
    if (input.outcome != FrequencyInput::kValue) {
      platform_.message(text::unreadableFrequency(k));
      return;
    }
    if (!image_.encodeFrequency(k, input.khz)) {
      platform_.message(text::kFrequencyRefused);
      statusLine->setText(QString::number(input.khz));
    }
  }
}

QStringList SettingsWindow::unvalidatedFmRows() const {
  // A box agrees with the image when it shows the slot as the loader writes
  // it, or when its validation would store exactly the slot's value ("87.5"
  // where the loader writes "87,5"; a validated box keeps its text as typed).
  // A box still holding its first blank was never filled.
  const QString separator = fmBoxSeparator();
  QStringList rows;
  for (int k = 0; k < kFmSlots; ++k) {
    const QString text = fm.boxes[k]->text();
    const int stored = image_.frequency(k);
    if (text == QStringLiteral(" ") || text == formatFrequency(stored, separator)) continue;
    const FrequencyInput input = readFrequencyBox(text, separator);
    if (input.outcome == FrequencyInput::kValue && input.khz == stored) continue;
    rows << fm.rowLetters[k]->text();
  }
  return rows;
}

void SettingsWindow::chooseTargetBox(int box) {
  nextFmBox_ = static_cast<qint16>(box);
  // Boxes "P" to "T" keep their colour (a transfer's light cyan stays there).
  for (int k = 0; k < kFmBoxesWhitenedOnChoice; ++k) setBoxColour(fm.boxes[k], kBoxWhite);
  setBoxColour(fm.boxes[box], kBoxChosen);
  describeTargetBox();
}

void SettingsWindow::describeTargetBox() {
  for (int k = 0; k < kFmBoxes; ++k)
    fm.boxes[k]->setAccessibleDescription(k == nextFmBox_ ? text::kTargetBoxDescription : QString());
}

void SettingsWindow::loadFmBoxes() {
  // Shown, not checked: the boxes are validated only when the user asks.
  const QString separator = fmBoxSeparator();
  for (int k = 0; k < kFmSlots; ++k) fm.boxes[k]->setText(formatFrequency(image_.frequency(k), separator));
}

}  // namespace ovaro
