// Undo and redo: Ctrl+Z undoes the last edit, Ctrl+Maj+Z (and Ctrl+Y) redoes
// it, across the pages. Each user action is one step (an option chosen, a
// slider step, a preset's cascade, the FM boxes validated, a station
// transferred, a file loaded): EditStep takes the window's state when the
// action starts and pushes the step at its end, when the action changed
// something. A step keeps the state before and after it, and undoing it
// puts back what it changed (and only that: an FM box typed into or clicked
// since keeps its text and its colour), sets every control from the image
// with the edit handlers kept from writing back, and shows the page it was
// made on.
#include "settings_window.h"

#include "layout.h"
#include "messages.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_comparison.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QUndoCommand>

#include <new>
#include <utility>

namespace ovaro {
namespace {

// The stack keeps this many steps; the oldest go first.
constexpr int kUndoLimit = 1000;

bool isUndoKey(const QKeyEvent* key) { return key->matches(QKeySequence::Undo); }

// Ctrl+Maj+Z and Ctrl+Y on every system, besides the system's own.
QList<QKeySequence> redoKeys() {
  QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
  for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
    if (!keys.contains(key)) keys << key;
  return keys;
}

bool isRedoKey(const QKeyEvent* key) { return redoKeys().contains(QKeySequence(key->keyCombination())); }

// While a text box (an FM box, the preset list's text) holds typing of its
// own to undo or redo, the keys undo or redo that typing, as in any text
// box; once it has none, they reach the window's undo and redo.
class TypingUndoneFirst : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool undo = isUndoKey(key);
    if (!undo && !isRedoKey(key)) return false;
    // An editable combo box hands its keys to its text box itself.
    auto* combo = qobject_cast<QComboBox*>(watched);
    QLineEdit* box = combo ? combo->lineEdit() : static_cast<QLineEdit*>(watched);
    const bool own = undo ? box->isUndoAvailable() : box->isRedoAvailable();
    if (event->type() == QEvent::ShortcutOverride) {
      // Accepted, the key goes to the box; ignored, to the window's shortcut.
      event->setAccepted(own);
      return true;
    }
    if (own) undo ? box->undo() : box->redo();
    return true;
  }
};

// A box's colour, which setBoxColour gives it in every state.
QColor colourOf(const QLineEdit* box) { return box->palette().color(QPalette::Active, QPalette::Base); }

bool gainsDiffer(const SettingsImage& a, const SettingsImage& b) {
  for (int cell = gainOffset(0, 0); cell < gainOffset(kPresets, 0); ++cell)
    if (a[cell] != b[cell]) return true;
  return false;
}

}  // namespace

// One step of the stack: the state before the action and after it.
class SettingsWindow::UndoStep : public QUndoCommand {
 public:
  UndoStep(SettingsWindow& window, WindowState before, WindowState after, std::optional<Page> page)
      : window_(window), before_(std::move(before)), after_(std::move(after)), page_(page) {}
  void undo() override { window_.restoreState(before_, after_, page_, true, putBack_); }
  void redo() override {
    // Pushed once the action is done: the window shows it already.
    if (std::exchange(pushed_, false)) return;
    window_.restoreState(after_, before_, page_, false, putBack_);
  }

 private:
  SettingsWindow& window_;
  const WindowState before_;
  const WindowState after_;
  const std::optional<Page> page_;
  bool pushed_ = true;
  FmPutBack putBack_;
};

SettingsWindow::EditStep::EditStep(SettingsWindow& window, Kind kind)
    : window_(window),
      // Only the outermost, and once a file has been read: before it the
      // window shows no settings to go back to.
      active_(window.openSteps_++ == 0 && !window.restoring_ && window.builtInGainsKnown_) {
  if (!active_) return;
  if (kind == Kind::kEdit) page_ = window_.shownPage();
  before_ = window_.state();
}

SettingsWindow::EditStep::~EditStep() {
  --window_.openSteps_;
  if (!active_) return;
  WindowState after = window_.state();
  const bool boxesChanged = after.boxes != before_.boxes;
  if (!boxesChanged &&
      (after.image == before_.image ||
       compareSettings(before_.image.fileBytes(), after.image.fileBytes(), fmBoxSeparator()).sameSettings()))
    return;
  try {
    window_.undoStack_->push(new UndoStep(window_, std::move(before_), std::move(after), page_));
  } catch (const std::bad_alloc&) {
    return;  // out of memory: the edit stays, and cannot be undone
  }
  // The hint line tells how to undo it, unless it explains the control under
  // the pointer.
  if (!window_.pointerOnHintedControl()) window_.showHint(text::kUndoHint);
}

void SettingsWindow::setUpUndo() {
  undoStack_ = new QUndoStack(this);
  undoStack_->setUndoLimit(kUndoLimit);
  // The window's keys wherever the focus is in it; a text box with typing of
  // its own to undo takes them first.
  auto* undo = new QShortcut(QKeySequence::Undo, this);
  connect(undo, &QShortcut::activated, this, &SettingsWindow::undoStep);
  auto* redo = new QShortcut(this);
  redo->setKeys(redoKeys());
  connect(redo, &QShortcut::activated, this, &SettingsWindow::redoStep);
  auto* typing = new TypingUndoneFirst(this);
  for (QLineEdit* box : fm.boxes) box->installEventFilter(typing);
  equalizer.presetList->installEventFilter(typing);
}

void SettingsWindow::undoStep() {
  // Not in the middle of an action (a message box it shows).
  if (openSteps_ == 0 && !restoring_) undoStack_->undo();
}

void SettingsWindow::redoStep() {
  if (openSteps_ == 0 && !restoring_) undoStack_->redo();
}

SettingsWindow::WindowState SettingsWindow::state() const {
  WindowState state;
  state.image = image_;
  for (int k = 0; k < kFmBoxes; ++k) {
    state.boxes[k] = fm.boxes[k]->text();
    state.boxColours[k] = colourOf(fm.boxes[k]);
  }
  state.preset = chosenPreset();
  state.targetBox = nextFmBox_;
  return state;
}

void SettingsWindow::restoreState(const WindowState& to, const WindowState& from, std::optional<Page> page,
                                  bool undoing, FmPutBack& fmPutBack) {
  const QScopedValueRollback<bool> restoring(restoring_, true);
  SettingsImage image = image_;
  for (int cell = 0; cell < kImageCells; ++cell)
    if (to.image[cell] != from.image[cell]) image[cell] = to.image[cell];
  image_ = image;
  // An FM box, its colour and the target box, where they are as the step
  // left them; one changed since (typed into, clicked) stays as the user
  // left it, also when the step is redone.
  const auto putBack = [undoing](bool differ, bool asLeft, bool& putBackWhenUndone) {
    const bool now = differ && asLeft && (undoing || putBackWhenUndone);
    if (undoing) putBackWhenUndone = now;
    return now;
  };
  for (int k = 0; k < kFmBoxes; ++k) {
    QLineEdit* box = fm.boxes[k];
    if (putBack(to.boxes[k] != from.boxes[k], box->text() == from.boxes[k], fmPutBack.boxes[k]))
      box->setText(to.boxes[k]);
    if (putBack(to.boxColours[k] != from.boxColours[k], colourOf(box) == from.boxColours[k], fmPutBack.colours[k]))
      setBoxColour(box, to.boxColours[k]);
  }
  if (putBack(to.targetBox != from.targetBox, nextFmBox_ == from.targetBox, fmPutBack.targetBox))
    nextFmBox_ = to.targetBox;
  describeTargetBox();
  if (page) {
    // The gains undone are shown on the preset they were made on.
    if ((gainsDiffer(to.image, from.image) || to.preset != from.preset) && to.preset >= 0 &&
        chosenPreset() != to.preset) {
      equalizer.presetList->setCurrentIndex(to.preset);
      equalizer.presetList->setEditText(equalizer.presetList->itemText(to.preset));
    }
    showPage(*page);
  }
  showSettings();
  image_ = image;  // whatever the handlers wrote while the controls were set
  tellUnsavedState();
}

void SettingsWindow::tellUnsavedState() {
  if (hasUnwrittenChanges() || !unvalidatedFmRows().isEmpty()) {
    warnUnsaved();
    return;
  }
  switch (player_.presence()) {
    case Presence::kPresent: statusLine->setText(lastFileStatus_); break;
    case Presence::kAway: statusLine->setText(text::playerAway(false)); break;
    case Presence::kCannotTell: statusLine->setText(text::cannotTellPlayer(player_.root(), false)); break;
  }
}

Page SettingsWindow::shownPage() const {
  for (const auto& [button, page] : pageButtons())
    if (button->isChecked()) return page;
  return Page::General;
}

void SettingsWindow::refuseValue(const QString& message) {
  if (restoring_) return;
  platform_.message(message);
  rejectFile();
}

}  // namespace ovaro
