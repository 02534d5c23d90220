#include "compare_command.h"

#include "command_line.h"
#include "image/storage.h"
#include "messages.h"
#include "player/player_search.h"
#include "settings_text/frequency_text.h"
#include "settings_text/settings_comparison.h"

#include <QTextStream>

#include <optional>

namespace ovaro {
namespace {

// The two operands that name no file of that name.
const QString kPlayerOperand = QStringLiteral("ovaro");
const QString kBackupOperand = QStringLiteral("sauvegarde");

// The file an operand names, told first on out when it is the player's or
// the backup; none, told on err, when there is no player.
std::optional<QString> fileOf(Platform& platform, const QString& operand, QTextStream& out, QTextStream& err) {
  if (operand == kPlayerOperand) {
    const std::optional<PlayerFile> player = findPlayer(platform, {});
    if (!player) {
      err << text::kPlayerNotFound << QLatin1Char('\n');
      return std::nullopt;
    }
    const QString path = player->path();
    out << text::printedPlayerFile(text::shownPath(path)) << QLatin1Char('\n');
    return path;
  }
  if (operand == kBackupOperand) {
    // Where "Lire sauvegarde" reads it: the backup folder's one settings.dat, whatever its case.
    SettingsImage unused;
    const QString path = Storage(platform, unused).backupPath();
    out << text::comparedBackupFile(text::shownPath(path)) << QLatin1Char('\n');
    return path;
  }
  return operand;
}

}  // namespace

int compareSettingsCommand(Platform& platform, const QString& a, const QString& b, QTextStream& out,
                           QTextStream& err) {
  auto finish = [&out, &err](int status) {
    out.flush();
    err.flush();
    return status;
  };
  // The same operand twice is looked for once.
  const std::optional<QString> pathA = fileOf(platform, a, out, err);
  const std::optional<QString> pathB = b == a ? pathA : fileOf(platform, b, out, err);
  if (!pathA || !pathB) return finish(kExitTrouble);

  // Read as the window reads a settings file; each one that cannot be is told.
  const QString paths[2] = {*pathA, *pathB};
  QByteArray bytes[2];
  bool read = true;
  for (int i = 0; i < 2; ++i) {
    // One byte more than an image holds tells an over-long file without reading it whole.
    if (const FileResult result = platform.readFile(paths[i], kMaxReadBytes + 1, bytes[i]); !result) {
      err << text::shownPath(paths[i]) << QStringLiteral(" : ") << result.reason << QLatin1Char('\n');
      read = false;
    }
  }
  if (!read) return finish(kExitTrouble);
  const SettingsComparison comparison = compareSettings(bytes[0], bytes[1], fmBoxSeparator());
  const SettingsReport* reports[2] = {&comparison.a, &comparison.b};
  if (!comparison.comparable()) {
    for (int i = 0; i < 2; ++i)
      if (!reports[i]->error.isEmpty()) tellUnreadable(*reports[i], paths[i], err);
    return finish(kExitTrouble);
  }

  for (int i = 0; i < 2; ++i)
    for (const QString& warning : reports[i]->warnings)
      out << text::comparedFileWarning(text::shownPath(paths[i]), warning) << QLatin1Char('\n');
  for (const SettingDifference& d : comparison.differences)
    out << text::comparedSetting(d.key.name(), d.inA, d.inB) << QLatin1Char('\n');
  out << text::comparedUnshownBytes(comparison.unshownBytes()) << QLatin1Char('\n');
  return finish(comparison.same() ? kExitSame : kExitDifferent);
}

}  // namespace ovaro
