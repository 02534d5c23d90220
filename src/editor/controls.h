// Small widgets the window is made of, where Qt's own need a twist.
#pragma once

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace ovaro {

// An indexed array of option buttons: exactly one is selected. chosen(i) is
// emitted whenever button i becomes selected, by the user or by code (never
// for the button already selected), before the selecting call returns.
class OptionArray : public QObject {
  Q_OBJECT

 public:
  OptionArray(const QString& name, QObject* parent);
  void add(QRadioButton* button);

  QRadioButton* button(int i) const { return buttons_.at(i); }
  QList<QAbstractButton*> buttons() const { return {buttons_.cbegin(), buttons_.cend()}; }
  int count() const { return int(buttons_.size()); }
  int selected() const { return group_.checkedId(); }
  // Selects button i; runs the chosen handlers when that changes the selection.
  void select(int i) { buttons_.at(i)->setChecked(true); }

 signals:
  void chosen(int index);

 private:
  QButtonGroup group_;
  QList<QRadioButton*> buttons_;
};

// A vertical scroll bar with its largest value at the top. Qt puts a vertical
// bar's minimum at the top, and an inverted appearance makes the arrows and
// track clicks move the wrong way, so the bar runs from -top to -bottom and
// level() is the negated value. levelChanged(v) comes on every change of the
// level, by code or by the user; a dragged thumb reports only on release.
class LevelScrollBar : public QScrollBar {
  Q_OBJECT

 public:
  LevelScrollBar(int bottom, int top, QWidget* parent);
  int level() const { return -value(); }
  // Out-of-range levels go to the nearest end (and report that end).
  void setLevel(int level) { setValue(-level); }
  int bottomLevel() const { return -maximum(); }
  int topLevel() const { return -minimum(); }

 signals:
  void levelChanged(int level);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A command button whose caption wraps over several lines, as a narrow,
// tall button needs.
class WrappingButton : public QPushButton {
  Q_OBJECT

 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A label that shows a path: it keeps the whole text (also as its tooltip),
// grows to the right up to a limit, and elides in the middle beyond it.
class PathLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;
  void setPath(const QString& path);
  QString path() const { return path_; }
  void setWidthLimits(int minimum, int maximum);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refresh();
  void showElided();
  QString path_;
  int minimumWidth_ = 0;
  int maximumWidth_ = 0;
};

// An FM box. Its background colour is set through the palette's Base, in
// every state; a disabled box is drawn under a grey veil, so that it looks
// disabled whatever colour it has been given.
class FrequencyBox : public QLineEdit {
  Q_OBJECT

 public:
  using QLineEdit::QLineEdit;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Keeps a control's focus policy with its enabled state: disabled, it takes
// no focus and does not tell a screen reader that it could; enabled again,
// it has its policy back.
void takeFocusOnlyWhenEnabled(QWidget* control);

// The status line: a label that screen readers know as a status bar.
class StatusLine : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;
};

// A label that reports clicks.
class ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace ovaro
