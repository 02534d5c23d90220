// The history window, and the window's part of the history: the player
// keeps it, the home page's button shows it, and a history that cannot be
// kept is said before the write goes on.
#include "history_window.h"

#include "image/fields.h"
#include "layout.h"
#include "messages.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_comparison.h"
#include "settings_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QScreen>
#include <QVBoxLayout>

namespace ovaro {
namespace {

constexpr int kEntryColumns = 3;
constexpr int kDifferenceColumns = 4;

// The size it opens at where the screen has room, in logical pixels.
constexpr int kOpeningWidth = 720;
constexpr int kOpeningHeight = 560;

// When an entry was kept, in the user's time: "14/03/2026 15:09:26".
QString shownTime(const QDateTime& utc) { return utc.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

QLabel* wrappedLabel(const QString& name, const QString& text) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setWordWrap(true);
  return label;
}

}  // namespace

HistoryWindow::HistoryWindow(const PlayerHistory& history, const QByteArray& now, const QString& backupPath,
                             QWidget* parent)
    : QDialog(parent), now_(now), separator_(fmBoxSeparator()) {
  setObjectName(QStringLiteral("historyWindow"));
  setWindowTitle(text::kHistoryTitle);
  setWindowModality(Qt::WindowModal);
  // Light colours whatever the desktop's theme, as the window keeps them.
  setPalette(lightPalette(QApplication::palette()));
  setSizeGripEnabled(true);

  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("historyContent"));
  auto* column = new QVBoxLayout(content);

  introText = wrappedLabel(QStringLiteral("historyIntro"), text::kHistoryIntro);
  column->addWidget(introText);
  entryList = new QTreeWidget;
  entryList->setObjectName(QStringLiteral("historyEntries"));
  entryList->setColumnCount(kEntryColumns);
  entryList->setHeaderLabels(text::historyEntryColumns());
  entryList->setRootIsDecorated(false);
  entryList->setUniformRowHeights(true);
  entryList->setAllColumnsShowFocus(true);
  entryList->setSelectionMode(QAbstractItemView::SingleSelection);
  entryList->setAccessibleName(text::kHistoryEntriesName);
  // Its columns as wide as their texts: a date and a serial have the same
  // width in every row, so measured once rather than on every row.
  const QFontMetrics metrics = entryList->fontMetrics();
  const int padding = 3 * metrics.averageCharWidth();
  entryList->header()->setStretchLastSection(true);
  entryList->header()->resizeSection(
      0, padding + metrics.horizontalAdvance(shownTime(QDateTime(QDate(2000, 12, 28), QTime(20, 48, 48), Qt::UTC))));
  entryList->header()->resizeSection(1, padding + qMax(metrics.horizontalAdvance(text::playerSerial(0x8888'8888u)),
                                                       metrics.horizontalAdvance(text::playerSerial(std::nullopt))));
  introText->setBuddy(entryList);
  column->addWidget(entryList, 3);

  differencesCaption = wrappedLabel(QStringLiteral("historyDifferencesCaption"), text::kHistoryDifferencesCaption);
  column->addWidget(differencesCaption);
  differenceTable = new QTableWidget(0, kDifferenceColumns);
  differenceTable->setObjectName(QStringLiteral("historyDifferences"));
  differenceTable->setHorizontalHeaderLabels(text::historyDifferenceColumns());
  differenceTable->verticalHeader()->hide();
  differenceTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  differenceTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  differenceTable->setSelectionMode(QAbstractItemView::SingleSelection);
  differenceTable->setTabKeyNavigation(false);  // Tab goes on to the next control
  differenceTable->setWordWrap(false);
  differenceTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  differenceTable->horizontalHeader()->setStretchLastSection(true);
  differenceTable->setAccessibleName(text::kHistoryDifferencesName);
  differencesCaption->setBuddy(differenceTable);
  column->addWidget(differenceTable, 4);
  // A list and a table show at least a few rows, however small the screen.
  const int row = fontMetrics().height() + 6;
  entryList->setMinimumHeight(5 * row);
  differenceTable->setMinimumHeight(5 * row);

  summaryLine = wrappedLabel(QStringLiteral("historySummary"), QString());
  column->addWidget(summaryLine);
  placesText = wrappedLabel(QStringLiteral("historyPlaces"), text::historyKeptIn(history.folder()) +
                                                                 QLatin1Char('\n') + text::backupKeptIn(backupPath));
  placesText->setTextInteractionFlags(Qt::TextSelectableByMouse);  // the paths can be copied
  column->addWidget(placesText);

  loadButton = new QPushButton(text::kHistoryLoad);
  loadButton->setObjectName(QStringLiteral("historyLoad"));
  loadButton->setAccessibleDescription(text::kHistoryLoadDescription);
  loadButton->setToolTip(text::kHistoryLoadDescription);
  closeButton = new QPushButton(text::kHistoryClose);
  closeButton->setObjectName(QStringLiteral("historyClose"));
  auto* buttons = new QDialogButtonBox;
  buttons->addButton(loadButton, QDialogButtonBox::AcceptRole);
  buttons->addButton(closeButton, QDialogButtonBox::RejectRole);
  column->addWidget(buttons);
  // Enter loads the entry chosen, Escape closes.
  loadButton->setDefault(true);
  connect(loadButton, &QPushButton::clicked, this, &HistoryWindow::loadChosen);
  connect(closeButton, &QPushButton::clicked, this, &HistoryWindow::reject);
  connect(entryList, &QTreeWidget::itemDoubleClicked, this, &HistoryWindow::loadChosen);
  connect(entryList, &QTreeWidget::currentItemChanged, this, &HistoryWindow::showChosen);

  // On a screen too small for it (a laptop at 200 %), the content scrolls,
  // and the control that takes the keyboard is scrolled into sight.
  scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("historyScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // Tab goes from control to control
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(scroll);
  connect(qApp, &QApplication::focusChanged, this, [this, content](QWidget*, QWidget* focused) {
    if (!focused || !content->isAncestorOf(focused)) return;
    // Whole, as the main window does it; one larger than the view is centred in it.
    const QRect control(focused->mapTo(content, QPoint(0, 0)), focused->size());
    const QSize view = scroll->viewport()->size();
    scroll->ensureVisible(control.center().x(), control.center().y(), qMin(control.width() / 2 + 4, view.width() / 2),
                          qMin(control.height() / 2 + 4, view.height() / 2));
  });

  listEntries(history);
  entryList->setFocus();  // where the keyboard is when it opens
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, kOpeningWidth, kOpeningHeight);
  // Room kept for the frame and its title bar, which the system adds.
  const QSize room(area.width() - 16, area.height() - 48);
  resize(QSize(kOpeningWidth, kOpeningHeight).expandedTo(content->minimumSizeHint()).boundedTo(room));
}

void HistoryWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred over the window, but whole on the screen, frame included (Qt
  // places it before it knows the frame's right and bottom edges).
  const QScreen* on = screen();
  if (!on) return;
  const QRect area = on->availableGeometry();
  const QRect frame = frameGeometry();
  if (area.contains(frame) || frame.width() > area.width() || frame.height() > area.height()) return;
  QPoint at = frame.topLeft();
  at.setX(qBound(area.left(), at.x(), area.right() + 1 - frame.width()));
  at.setY(qBound(area.top(), at.y(), area.bottom() + 1 - frame.height()));
  move(at);
}

void HistoryWindow::listEntries(const PlayerHistory& history) {
  const QList<HistoryEntry> entries = history.entries();
  kept_.reserve(entries.size());
  // The same bytes are kept again and again (read, then written): each is compared once.
  QHash<QByteArray, QString> counted;
  const SettingsReport window = reportSettings(now_, separator_);
  QList<QTreeWidgetItem*> rows;
  rows.reserve(entries.size());
  for (const HistoryEntry& entry : entries) {
    Kept kept{entry, {}, {}};
    if (const FileResult read = history.read(entry, kept.bytes); !read) kept.failure = read.reason;
    QString count = text::kHistoryEntryUnreadable;
    if (kept.failure.isEmpty()) {
      auto known = counted.constFind(kept.bytes);
      if (known == counted.cend()) {
        const SettingsComparison comparison = compareSettings(reportSettings(kept.bytes, separator_), window);
        known = counted.insert(
            kept.bytes, comparison.comparable()
                            ? text::historyDifferenceCount(comparison.differences.size(), comparison.unshownBytes())
                            : text::kHistoryEntryUnreadable);
      }
      count = *known;
    }
    auto* item = new QTreeWidgetItem({shownTime(entry.time), text::playerSerial(entry.serial), count});
    item->setData(0, Qt::UserRole, int(kept_.size()));
    rows << item;
    kept_ << kept;
  }
  entryList->addTopLevelItems(rows);
  if (rows.isEmpty()) {
    summaryLine->setText(text::kHistoryEmpty);
    loadButton->setEnabled(false);
    return;
  }
  entryList->setCurrentItem(rows.first());  // the newest
}

const HistoryWindow::Kept* HistoryWindow::chosen() const {
  const QTreeWidgetItem* item = entryList->currentItem();
  if (!item) return nullptr;
  const int index = item->data(0, Qt::UserRole).toInt();
  return index >= 0 && index < kept_.size() ? &kept_[index] : nullptr;
}

void HistoryWindow::showChosen() {
  differenceTable->setRowCount(0);
  const Kept* kept = chosen();
  loadButton->setEnabled(false);
  if (!kept) {
    summaryLine->setText(kept_.isEmpty() ? text::kHistoryEmpty : text::kHistoryNoneChosen);
    return;
  }
  if (!kept->failure.isEmpty()) {
    summaryLine->setText(text::historyEntryNotRead(kept->failure));
    return;
  }
  const SettingsComparison comparison = compareSettings(kept->bytes, now_, separator_);
  if (!comparison.comparable()) {
    // Longer than any settings file: the window's own text for such a read.
    summaryLine->setText(text::historyEntryNotRead(comparison.a.error));
    return;
  }
  differenceTable->setRowCount(int(comparison.differences.size()));
  for (int r = 0; r < comparison.differences.size(); ++r) {
    const SettingDifference& d = comparison.differences[r];
    const QString cells[kDifferenceColumns] = {pageCaption(d.key.page), d.key.label, d.inA, d.inB};
    for (int c = 0; c < kDifferenceColumns; ++c) differenceTable->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  summaryLine->setText(comparison.same()               ? text::kHistorySameAsWindow
                       : comparison.unshownBytes() > 0 ? text::historyUnshownBytes(comparison.unshownBytes())
                                                       : QString());
  loadButton->setEnabled(true);
}

void HistoryWindow::loadChosen() {
  const Kept* kept = chosen();
  if (!kept || !loadButton->isEnabled()) return;
  const QByteArray bytes = kept->bytes;
  // Closed first: what the load says is said over the window.
  accept();
  emit loadRequested(bytes);
}

// --- The window's part -----------------------------------------------------------

void SettingsWindow::buildHistory() {
  player_.keepHistory(&history_, [this](KeptWhen when, const QString& reason) {
    platform_.message(when == KeptWhen::kBeforeWrite ? text::historyNotKeptBeforeWrite(history_.folder(), reason)
                                                     : text::historyNotKeptAfterRead(history_.folder(), reason));
  });
  // In the free area of the home page, right of "Contraste".
  historyButton = makeButton(clientArea, "historique", text::kHistoryButton, twipsRect(4575, 3960, 1455, 375));
  hints_.insert(historyButton, text::kHistoryHint);
  historyButton->setMouseTracking(true);
  historyButton->setAccessibleDescription(text::kHistoryHint);
  connect(historyButton, &QPushButton::clicked, this, &SettingsWindow::showHistory);
}

void SettingsWindow::showHistory() {
  auto* shown = new HistoryWindow(history_, image_.fileBytes(), storage_.backupPath(), this);
  shown->setAttribute(Qt::WA_DeleteOnClose);
  connect(shown, &HistoryWindow::loadRequested, this, &SettingsWindow::loadSettingsAsEdit);
  shown->open();
}

}  // namespace ovaro
