/*
 * Turns a loaded game into the comma-separated text of an export and writes that text through
 * AtomicFile. ExportToFile is the entry point: it settles the overwrite question, opens the
 * output, builds the text for the requested kind and commits it. Both box scores come from
 * BoxScore, which replays the event list once for the whole game and once for each period and
 * reads the document's statistics after each replay. The statistics are therefore shared state,
 * and a block has to be written before the next replay resets them. HistoryText needs no replay,
 * as it formats the events one by one.
 */
#include "ExportFiles.h"

#include "AtomicFile.h"

#include <platform/text/TextDecodingUtf8.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace pennant::exporters {

namespace {

constexpr const char *LineEnd = "\r\n";

// Statistic codes of the values of a box-score line, in order. A player line
// adds the playing time (code 89).
constexpr int LineCodes[25] = {1, 2, 106, 3, 4, 107, 87, 15, 9, 12, 10, 11, 7,
                               8, 19, 20, 5, 6, 108, 0, 54, 21, 22, 23, 24};
constexpr int PlayingTimeCode = 89;

// Start and end kinds of the period windows; pass k runs from W[v][k-1] to W[v][k].
constexpr int Windows[2][10] = {
    {36, 38, 42, 43, 44, 45, 41, 41, 0, 0},  // halves
    {36, 37, 39, 40, 42, 43, 44, 45, 41, 41}, // quarters
};

// Fields are not quoted or escaped, so a text that may hold a comma must go through ExportText
// first.
std::string Join(const std::vector<std::string> &fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            line += ',';
        line += fields[i];
    }
    return line + LineEnd;
}

// A code without a value still adds an empty field, which keeps the later columns in place.
void AppendValues(std::vector<std::string> &fields, const CSeasonData &record)
{
    for (int code : LineCodes)
        fields.push_back(record.GetStatText(code).value_or(std::string()));
}

// The lines of one team for one pass. Keyed lines carry the database keys of
// teams and players and end the block with an empty line.
void AppendTeamBlock(std::string &out, const CCourthistDoc &doc, int pass, int number, bool keyed)
{
    const CTeam &team = doc.Team(number);
    std::vector<std::string> fields{std::to_string(pass), std::to_string(number)};
    if (keyed)
        fields.push_back(std::to_string(team.id));
    fields.push_back("99");
    fields.push_back(ExportText(team.name));
    AppendValues(fields, team);
    // The team line has no playing time of its own; the constant keeps its columns level with the
    // player lines.
    fields.push_back("00:00");
    out += Join(fields);

    for (const CPlayer &player : team.players) {
        if (player.active == 0)
            continue;
        fields = {std::to_string(pass), std::to_string(number)};
        if (keyed)
            fields.push_back(std::to_string(player.id));
        fields.push_back(player.JerseyText());
        fields.push_back(ExportText(player.name));
        AppendValues(fields, player);
        std::string time = player.GetStatText(PlayingTimeCode).value_or(std::string());
        // FormatPlayingTime reports a time that rounds to zero seconds as "DNP", but this column
        // has to hold a time.
        fields.push_back(time == "DNP" ? std::string("00:00") : time);
        out += Join(fields);
    }
    if (keyed)
        out += LineEnd;
}

std::string BoxScore(CCourthistDoc &doc, const Notifier &warn, bool keyed)
{
    std::string out;
    doc.SetPeriodRules(doc.m_regularPeriods, doc.m_periodMinutes, doc.m_overtimeMinutes);
    // With the end-of-list kind as its end the window never closes, so pass 0 covers everything
    // from the start of the game to the last event.
    doc.ReplayWindow(Kind::StartGame, EndOfListKind(doc.m_revision), warn);
    // Players still on court have an open stint after a replay; this books their minutes up to the
    // last event before the lines are written.
    doc.CloseMinutes(doc.m_lastClock);
    // Taken now because the replays below overwrite m_lastClock with the end of their own window.
    const int lastPass = ClockPeriod(doc.m_lastClock);
    const int v = doc.m_regularPeriods == 2 ? 0 : 1;
    // Each round writes the statistics already in the document and then replays the window for the
    // following pass. With four regular periods, pass 1 covers kinds 36 to 37 and pass 5, the
    // first overtime, kinds 42 to 43.
    for (int pass = 0; pass <= lastPass; ++pass) {
        AppendTeamBlock(out, doc, pass, 1, keyed);
        AppendTeamBlock(out, doc, pass, 2, keyed);
        if (pass == lastPass)
            break;
        // The statistics of the next period. The game product records at most four
        // overtimes; a period beyond the window table gets an empty window.
        const int next = pass + 1;
        if (next <= 9)
            doc.ReplayWindow(Windows[v][next - 1], Windows[v][next], warn);
        else
            doc.ReplayWindow(Kind::None, Kind::None, warn);
        doc.CloseMinutes(doc.m_lastClock);
    }
    if (keyed) {
        // The loop leaves the statistics of the last period behind, so the whole game is replayed
        // again before the totals in the closing lines are read.
        doc.ReplayWindow(Kind::StartGame, Kind::EndOfGame, warn);
        for (int number : {1, 2}) {
            out += std::to_string(number) + "," + std::to_string(doc.Team(number).id) + "," +
                   doc.GetStatText(number, 227) + "," + doc.GetStatText(number, 66) + LineEnd;
        }
    }
    return out;
}

std::string TimeOfDay(std::uint32_t wallTime)
{
    const std::time_t t = static_cast<std::int32_t>(wallTime);
    std::tm local{};
#if defined(_WIN32)
    const bool ok = localtime_s(&local, &t) == 0;
#else
    const bool ok = localtime_r(&t, &local) != nullptr;
#endif
    if (!ok)
        return "00:00:00";
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
    return buffer;
}

// Time left in the period as minutes and seconds, two digits each; a time left
// of an hour or more shows all its minutes, an overrun is shown negative.
std::string TimeLeft(std::int64_t seconds)
{
    // The sign is written separately because whole minutes lose it: -5 seconds gives 0 minutes,
    // yet must read "-00:05". Likewise -65 gives "-01:05" and 3900 gives "65:00".
    const char *sign = seconds < 0 ? "-" : "";
    const std::int64_t magnitude = seconds < 0 ? -seconds : seconds;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%02lld:%02lld", sign, static_cast<long long>(magnitude / 60),
                  static_cast<long long>(magnitude % 60));
    return buffer;
}

} // namespace

std::string ExportText(const std::string &stored)
{
    std::string text = DecodeTextUtf8(std::string_view(stored).substr(0, stored.find('\0')));
    // Replacing single bytes cannot damage a UTF-8 character, since bytes of the ASCII range do
    // not occur inside multi-byte sequences.
    for (char &c : text)
        if (c == ',' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

std::string BoxScoreText(CCourthistDoc &doc, const Notifier &warn) { return BoxScore(doc, warn, true); }

std::string ReducedBoxScoreText(CCourthistDoc &doc, const Notifier &warn) { return BoxScore(doc, warn, false); }

std::string HistoryText(const CCourthistDoc &doc)
{
    std::string out;
    long long sequence = 0;
    for (const GameEvent &e : doc.m_events) {
        const int period = ClockPeriod(e.clock);
        // The clock counts up from the start of a period, so the time left needs the length of
        // that very period. In a 10-minute period, 125 seconds played gives 600 - 125 = 475, shown
        // as "07:55".
        const std::int64_t length = period > doc.m_regularPeriods ? doc.m_overtimeMinutes : doc.m_periodMinutes;
        std::string number, name;
        if (e.subject == 1 || e.subject == 2) {
            number = "99";
            name = ExportText(doc.Team(e.subject).name);
        } else {
            const CPlayer *player = doc.m_team1.FindPlayer(e.subject);
            if (!player)
                player = doc.m_team2.FindPlayer(e.subject);
            // A subject found on neither team keeps its line, with the number and name fields
            // empty.
            if (player) {
                number = player->JerseyText();
                name = ExportText(player->name);
            }
        }
        out += std::to_string(++sequence) + "," + TimeOfDay(e.wallTime) + "," + std::to_string(period) + "," +
               TimeLeft(length * 60 - ClockSeconds(e.clock)) + "," + std::to_string(doc.TeamOfSubject(e.subject)) +
               "," + number + "," + name + "," + std::to_string(e.kind & 0xFF) + "," +
               std::to_string(e.detail & 0xFF) + "," + std::to_string(e.attribute2) + "," +
               std::to_string(e.attribute3) + LineEnd;
    }
    return out;
}

std::string OverwriteQuestion(const std::string &path)
{
    return "The file " + path + " already exists.\nPress Ok to replace the file or Cancel to stop.";
}

bool ExportToFile(CCourthistDoc &doc, ExportKind kind, const std::string &path, const ExportHooks &hooks)
{
    std::error_code ec;
    // Without a confirmOverwrite hook an existing file is replaced without a question. The
    // error_code form of exists keeps a failing check from throwing; Open then reports a path that
    // cannot be used.
    if (!path.empty() && std::filesystem::exists(path, ec) && hooks.confirmOverwrite &&
        !hooks.confirmOverwrite(path))
        return false;

    // Opened before the text is built, so that an unusable path is reported without replaying the
    // game. If anything below throws, the destructor removes the temporary file and the target
    // stays as it was.
    AtomicFile file;
    if (!file.Open(path)) {
        if (hooks.error)
            hooks.error(ExportOpenFailure, file.error());
        return false;
    }
    std::string text;
    switch (kind) {
    case ExportKind::BoxScore:
        text = BoxScoreText(doc, hooks.warn);
        break;
    case ExportKind::ReducedBoxScore:
        text = ReducedBoxScoreText(doc, hooks.warn);
        break;
    case ExportKind::History:
        text = HistoryText(doc);
        break;
    }
    if (!file.Commit(text)) {
        if (hooks.error)
            hooks.error(ExportOpenFailure, file.error());
        return false;
    }
    return true;
}

} // namespace pennant::exporters
