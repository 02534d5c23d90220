#include "print_command.h"

#include "command_line.h"
#include "messages.h"
#include "player/player_search.h"
#include "settings_text/settings_report.h"

#include <QTextStream>

namespace ovaro {

int printSettingsCommand(Platform& platform, const std::optional<QString>& file, QTextStream& out, QTextStream& err) {
  if (file) return printSettings(platform, *file, out, err);
  const std::optional<PlayerFile> player = findPlayer(platform, {});
  if (!player) {
    err << text::kPlayerNotFound << QLatin1Char('\n');
    err.flush();
    return kExitRefused;
  }
  // Which player's file, as the window shows its folder.
  const QString path = player->path();
  out << text::printedPlayerFile(path) << QLatin1Char('\n');
  return printSettings(platform, path, out, err);
}

}  // namespace ovaro
