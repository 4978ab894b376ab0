// A window that writes a main command's data checks that command's rights
// itself, whoever builds or opens it. Read from the sources: every window
// class that declares its command, and every place that builds one (the
// function around each construction: constructors' callers, static openers,
// the program's installers). Each place is run as a user the command refuses
// (no window of the class opens, the refusal is the menu's, nothing is
// written) and as one it allows (the window opens).

#include "CommandWindows.h"
#include "TableChecksums.h"

#include "app/Composition.h"
#include "mail/MailingGroups.h"
#include "mail/forms/MailOuterWindows.h"
#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "competitions/CompetitionList.h"
#include "competitions/forms/CompsForm.h"
#include "competitions/forms/CompsFormOfficials.h"
#include "competitions/forms/CompsFormTeams.h"
#include "competitions/forms/EditSeedForm.h"
#include "competitions/forms/VenueListForms.h"
#include "competitions/forms/VotingGradeForms.h"
#include "competitions/forms/WizardComp.h"
#include "core/CommandWindowRights.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/Rights.h"
#include "core/UserRights.h"
#include "fixtures/forms/EditFixturesForm.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "fixtures/forms/Pickers.h"
#include "ladders/StatsModule.h"
#include "members/forms/MemberForm.h"
#include "organisation/SystemCodes.h"
#include "organisation/forms/ClubsForm.h"
#include "organisation/forms/CodesForms.h"
#include "organisation/forms/EditClubForm.h"
#include "organisation/forms/LeaguesForms.h"
#include "organisation/forms/PostcodeForms.h"
#include "organisation/forms/SeasonForms.h"
#include "organisation/forms/TeamsForm.h"
#include "organisation/forms/TribunalForm.h"
#include "organisation/forms/UpdateUmpiresForm.h"
#include "organisation/forms/TeamHomeVenuesForm.h"
#include "organisation/forms/TeamMovementForm.h"
#include "organisation/forms/UsersForms.h"
#include "organisation/forms/EditTribunalForm.h"
#include "organisation/forms/OfficialForm.h"
#include "members/forms/AddMemberWizardForm.h"
#include "members/forms/EditPlayerForm.h"
#include "members/MemberOuterWindows.h"
#include "fixtures/FixtureOuterWindows.h"
#include "organisation/Officials.h"
#include "organisation/TeamMovement.h"
#include "platform/ui/WindowRights.h"
#include "results/forms/MatchEntryPages.h"

#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>

using namespace pennant;
using namespace pennant::test;

namespace {

// The root comes from the environment on each call. With PENNANT_SOURCE_DIR unset this is just
// "/src", so a wrong setting shows up as a scan that finds no declarations, which both tests
// assert against before they compare anything.
QString sourceRoot() { return qEnvironmentVariable("PENNANT_SOURCE_DIR") + QStringLiteral("/src"); }

QString readSource(const QString &path)
{
    // A file that can't be opened reads as empty text and so adds nothing to a scan; no error is
    // raised here.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The text with its comments, strings and character literals blanked (same
// length), so that braces and names are read only where they are code.
QString codeOnly(const QString &text)
{
    // Works on a copy of the same length, character for character, because callers match patterns
    // in the raw text and then use the offset they got in this blanked one.
    QString code = text;
    const qsizetype n = code.size();
    const auto word = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    // A quote after a word is a digit separator, unless the word is a
    // character literal's prefix (u'x', U'x', L'x').
    const auto charAfterWord = [&](qsizetype i) {
        // For 1'000 the character before the quote is the digit 1, a word character but no prefix,
        // so the quote opens nothing. For u'x' it is a lone u, so the quote does open a literal.
        if (i == 0 || !word(code.at(i - 1)))
            return false;
        // The prefix letter must stand alone: with another word character before it, it is the end
        // of a longer name or number.
        const bool prefix = QStringLiteral("uUL").contains(code.at(i - 1)) && !(i > 1 && word(code.at(i - 2)));
        return !prefix;
    };
    // The branches move i on themselves and leave it on the last character they dealt with, or on
    // the newline, so that the loop's own step goes to the next unread one.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code.at(i);
        const QChar next = i + 1 < n ? code.at(i + 1) : QChar();
        if (c == u'/' && next == u'/') {
            while (i < n && code.at(i) != u'\n')
                code[i++] = u' ';
        } else if (c == u'/' && next == u'*') {
            // Newlines inside the comment are kept, since headStart judges a closing brace by what
            // follows it up to the end of its line.
            while (i + 1 < n && !(code.at(i) == u'*' && code.at(i + 1) == u'/'))
                if (code.at(i) != u'\n')
                    code[i++] = u' ';
                else
                    ++i;
            // Blanks the closing star and slash together; the step below and the loop's own then
            // pass over both.
            if (i + 1 < n)
                code[i] = code[i + 1] = u' ';
            ++i;
        } else if (c == u'R' && next == u'"' && !(i > 0 && word(code.at(i - 1)))) {
            // A raw string ends at its own delimiter, not at the next quote. In R"x(a)x" the
            // bracket is at 3, the delimiter between quote and bracket is x, and the end looked
            // for is )x followed by a quote. A backslash has no meaning in here, which is why this
            // case comes before that of plain strings.
            const qsizetype open = code.indexOf(u'(', i);
            const QString end = u')' + code.mid(i + 2, open - i - 2) + u'"';
            const qsizetype close = code.indexOf(end, open);
            for (qsizetype k = i + 1; k < close + end.size() && k < n; ++k)
                if (code.at(k) != u'\n')
                    code[k] = u' ';
            // Leaves i on the closing quote, so that it isn't taken for the opening of a new
            // string.
            i = close + end.size() - 1;
        } else if (c == u'"' || (c == u'\'' && !charAfterWord(i))) {
            // The two quotes themselves stay and only what is between them is blanked. The loop
            // ends on the closing quote, and the outer step goes past it.
            for (++i; i < n && code.at(i) != c; ++i) {
                // Blanks the backslash and steps to the character it escapes, which the next lines
                // blank without testing it, so an escaped quote doesn't end the literal.
                if (code.at(i) == u'\\')
                    code[i++] = u' ';
                if (i < n && code.at(i) != u'\n')
                    code[i] = u' ';
            }
        }
    }
    return code;
}

// Where the head of the block opened at Brace begins: back over balanced
// brackets (an initialiser list's lambdas) to the end of the statement, block
// or function before it.
qsizetype headStart(const QString &code, qsizetype brace)
{
    // Both counts run backwards: a closing bracket raises its count and the opening one lowers it,
    // so zero means the scan stands at the level of the head itself.
    int braces = 0, parens = 0;
    for (qsizetype i = brace - 1; i >= 0; --i) {
        const QChar c = code.at(i);
        if (c == u'}') {
            // A block that ends its line (a function, a method) ends what
            // stands before; a lambda of an initialiser list goes on.
            const qsizetype lineTo = code.indexOf(u'\n', i);
            // Code has its comments blanked already, so a brace followed by a comment alone still
            // counts as ending its line.
            const bool alone = code.mid(i + 1, (lineTo < 0 ? code.size() : lineTo) - i - 1).trimmed().isEmpty();
            // With braces above zero the scan is inside a nested block, whose inner closing braces
            // end nothing for the head.
            if (braces == 0 && alone)
                return i + 1;
            ++braces;
        } else if (c == u'{') {
            // An opening brace met at level zero belongs to the block that encloses the head, a
            // namespace or class for instance, so the head starts just after it.
            if (braces == 0)
                return i + 1;
            --braces;
        } else if (c == u')') {
            ++parens;
        } else if (c == u'(') {
            --parens;
        } else if (c == u';' && braces == 0 && parens == 0) {
            // Semicolons inside round brackets don't end the head: in for (a; b; c) the scan has
            // already met the closing bracket, so parens is 1 when it reaches them.
            return i + 1;
        }
    }
    // Nothing stands before the head, so it begins with the file.
    return 0;
}

// The name of the function whose body holds position At of Code: the
// outermost block around it whose head is a function's (a name and its
// parameters; not a namespace, class or struct).
QString functionAround(const QString &code, qsizetype at)
{
    // A stack of the braces still open at the position, outermost first. It needs text from
    // codeOnly, as a brace in a string or comment would upset the pairing.
    QList<qsizetype> open;
    for (qsizetype i = 0; i < at; ++i) {
        if (code.at(i) == u'{')
            open << i;
        else if (code.at(i) == u'}' && !open.isEmpty())
            open.removeLast();
    }
    // Anchored at the start of the head, after an optional template clause, so a parameter that
    // merely mentions one of these words doesn't rule a function out.
    static const QRegularExpression nonFunction(
        QStringLiteral("^\\s*(?:template\\s*<[^>]*>\\s*)?(namespace|class|struct|enum|extern|union)\\b"));
    // Takes the first name before a round bracket. For a constructor with an initialiser list,
    // TFoo::TFoo(int a) : Base(a), that is TFoo::TFoo and not the base.
    static const QRegularExpression name(QStringLiteral("([A-Za-z_~][\\w:~]*)\\s*\\("));
    // Goes from the outermost block inwards, so code in a lambda or an if block is credited to the
    // function that holds it. For a position in namespace n { void TFoo::bar() { if (x) { the
    // namespace is passed over and the answer is TFoo::bar.
    for (const qsizetype brace : open) {
        const QString head = code.mid(headStart(code, brace), brace - headStart(code, brace)).trimmed();
        if (head.isEmpty() || nonFunction.match(head).hasMatch())
            continue;
        // A head with no name before a bracket, such as a braced list's, is passed over for the
        // next block in.
        const QRegularExpressionMatch m = name.match(head);
        if (m.hasMatch())
            return m.captured(1);
    }
    // A marker that can't be a function's name; it holds no "::", so a caller cutting out the
    // class part gets an empty text.
    return QStringLiteral("(file scope)");
}

// Both maps are keyed by the class name without its namespace and hold the same keys: a declared
// class that is built nowhere has an empty list of places.
struct SourceScan
{
    QMap<QString, QString> declared;       // window class: the command it declares (the first named)
    QMap<QString, QStringList> places;     // window class: "folder/File.cpp: function" of each place building it
};

// Reads the sources in two passes, since a place can be recognised only once the names of the
// declaring classes are known. The first looks in the forms folders alone, the second in every
// .cpp file, which is how the installers under app are found. Headers aren't read.
SourceScan scanSources()
{
    SourceScan scan;
    const QString root = sourceRoot();
    // The class is not in the matched text, as the window passes itself as this; it is worked out
    // from the function around the match.
    static const QRegularExpression declaration(
        QStringLiteral("ui::declareCommand\\(\\s*this\\s*,\\s*CommandWindowRights\\(\\s*MainCommand::(\\w+)"));
    QStringList sources;
    for (QDirIterator it(root, {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        sources << it.next();
    sources.sort();
    // Each file is blanked once and kept, because the second pass goes through all of them again
    // for every declared class. The map is ordered by path, so the result doesn't hang on the
    // order the folders are listed in.
    QMap<QString, QString> codes;
    for (const QString &path : sources)
        codes.insert(path, codeOnly(readSource(path)));
    // The declarations: in the windows' folders, the class of the function around each.
    const QString texts = QStringLiteral("/forms/");
    for (auto it = codes.cbegin(); it != codes.cend(); ++it) {
        if (!it.key().contains(texts))
            continue;
        const QString text = readSource(it.key()); // the command is named in code, read it there
        for (auto m = declaration.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch d = m.next();
            // The offset was found in the raw text and is used in the blanked one, which holds
            // only because codeOnly keeps the length.
            const QString function = functionAround(it.value(), d.capturedStart());
            // Takes the last part but one: TFoo::bar and pennant::TFoo::bar both give TFoo, and a
            // free function gives an empty text, which is skipped below.
            const QString cls = function.section(QStringLiteral("::"), -2, -2);
            // The first declaration met stays, so a class that names several commands counts under
            // one. A place whose window opens under another names it in Place::command.
            if (!cls.isEmpty() && !scan.declared.contains(cls))
                scan.declared.insert(cls, d.captured(1));
        }
    }
    // The places: a variable of the class, a new one, or a unique pointer to one.
    for (auto c = scan.declared.cbegin(); c != scan.declared.cend(); ++c) {
        const QString cls = QRegularExpression::escape(c.key());
        // The look-behind stops a match from starting in the middle of a longer or qualified name.
        // The first form wants a second name straight after the class, so a pointer or reference
        // to the window, which builds nothing, doesn't match.
        const QRegularExpression built(QStringLiteral("(?<![\\w:])(?:\\w+::)*%1\\s+\\w+\\s*[;({]|new\\s+(?:\\w+::)*%1\\s*[({]|"
                                                      "make_unique<(?:\\w+::)*%1>")
                                           .arg(cls));
        // A set, so that a function building the same class at two points is one place.
        QSet<QString> places;
        for (auto it = codes.cbegin(); it != codes.cend(); ++it)
            for (auto m = built.globalMatch(it.value()); m.hasNext();) {
                const QRegularExpressionMatch b = m.next();
                // Cuts off the root and the slash after it, leaving "folder/File.cpp: function",
                // the very text that Place::where has to spell.
                places.insert(it.key().mid(root.size() + 1) + QStringLiteral(": ") +
                              functionAround(it.value(), b.capturedStart()));
            }
        QStringList sorted(places.cbegin(), places.cend());
        sorted.sort();
        scan.places.insert(c.key(), sorted);
    }
    return scan;
}

// Every right but the areas Command asks (a command of no area: its kinds),
// as a level refused only what the command is about.
QString levelRefusingAreasOf(MainCommand command)
{
    // When the command has areas, its kinds are left out of the refusal on purpose, so the refusal
    // under test comes from the areas alone.
    const TMainCommandRights &rights = MainCommandRights(command);
    return rights.areas.isEmpty() ? LevelRefusing({}, rights.kinds) : LevelRefusing(rights.areas);
}

// Whether Name (a class name as the meta-object gives it) is Cls, in any namespace.
bool isClass(const QString &name, const QString &cls)
{
    // The "::" is part of the ending looked for: pennant::TClubsForm is TClubsForm, but a longer
    // class name that merely ends in the same letters is not.
    return name == cls || name.endsWith(QStringLiteral("::") + cls);
}

using WindowRights = CommandWindows;

// One place that builds a command's window, as a person reaches it.
struct Place
{
    // Compared letter by letter with what scanSources makes, so moving or renaming the function in
    // the sources means changing it here too. One place may stand in several entries, one for each
    // window it builds.
    const char *where;            // "folder/File.cpp: function", as the sources are read
    const char *window;           // the class it builds
    // Run twice, first as the refused user and then as the allowed one, so it must set up all it
    // needs itself and must not fail merely because the window was refused.
    std::function<void()> open;   // empty: not run (Why says why)
    const char *why = nullptr;
    // The command of the window as this place opens it, when the window's
    // command follows what it is opened on; else the one it declares.
    std::optional<MainCommand> command = std::nullopt;
};

// Works in three steps: it makes the records the places need, checks the hand-written list against
// the source scan in both directions, and then runs each place under a level that refuses its
// command and under full rights. A new place building a declared window fails the test until it
// gets an entry here.
TEST_F(WindowRights, EveryPlaceThatBuildsACommandsWindowRefusesWhomTheCommandRefuses)
{
    const int sport = scalar("select min(ID) from SPORTS").toInt();
    const int compId = competitions::AddDefaultCompetition(conn(), sport, {0, -1, true});
    exec("update COMP set NAME='Rights Cup', RECSTATUS=1, NUM_TEAMS=4, TEAMS_REGISTERED=4, COMPETITORTYPE=1 "
         "where COMP_ID=?",
         {compId});
    // The league, club, member and team all take the number 9101, each in its own table, so the
    // places below can pass it for whichever kind they open.
    insertRow(conn(), "LEAGUE", {{"ID", 9101}, {"NAME", "Rights League"}, {"RECSTATUS", 1}});
    insertRow(conn(), "CLUBS", {{"CLUB_ID", 9101}, {"NAME", "Rights Club"}, {"RECSTATUS", 1}});
    insertRow(conn(), "PLAYRAW", {{"PLAYER_ID", 9101}, {"SURNAME", "Rightful"}, {"FIRST_NAME", "Al"}, {"RECSTATUS", 1}});
    const int teamId = 9101;
    insertRow(conn(), "TEAMS", {{"TEAM_ID", teamId}, {"NAME", "Rights A"}, {"CLUB_ID", 9101}, {"RECSTATUS", 1},
                                {"TEAMISPLAYER", "F"}});
    // Enters the team in the competition; the team home venues place further down asserts that its
    // list for this competition isn't empty.
    insertRow(conn(), "COMPETITORS", {{"COMPID", compId}, {"COMPETITORID", teamId}, {"GROUPNO", 1}, {"COMPETITORNO", 1}});

    // A second competition with competitor type 2, for the place that adds a member as a
    // competitor; the first one is of type 1.
    const int membersCompId = competitions::AddDefaultCompetition(conn(), sport, {0, -1, true});
    exec("update COMP set NAME='Rights Singles', RECSTATUS=1, COMPETITORTYPE=2 where COMP_ID=?", {membersCompId});
    // The competition as Competition Details leaves it once opened (its
    // groups made), before any place opens it as a window's host.
    UserRights().LoadFromLevelStr(everyRight());
    // Done under full rights and ahead of the table checksums, so that what a first opening writes
    // isn't laid to a refused user.
    openCompetition(compId);
    openCompetition(membersCompId);
    // The command is captured by value because the inner function runs long after this call has
    // returned.
    const auto menu = [](MainCommand command) { return [command] { MainCommands().Run(command); }; };
    // The hint is copied for the same reason, while compId may be held by reference, as it lives
    // as long as the test.
    const auto quick = [&](const char *hint) { return [&, hint] { pressInCompetition(compId, hint); }; };
    const auto wizard = [&](const char *button) {
        return [&, button] {
            competitions::TWizardComp w(conn(), compId);
            w.show();
            // A caption the wizard doesn't have gives a null pointer here, which the next line
            // turns into a failure naming the button. That failure leaves only this action, and
            // the test goes on.
            QPushButton *b = w.quickButtons.value(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr) << button;
            b->click();
            w.Unfinished = false;
        };
    };
    using namespace organisation;
    // Entries without a command of their own are run under the one their window declares. The
    // order carries no meaning for the comparison with the sources, which is made on sets.
    const QList<Place> places{
        {"app/CompetitionWindows.cpp: InstallCompetitionListWindows", "TEditCompForm", menu(MainCommand::Details1Click)},
        {"app/CompetitionWindows.cpp: InstallCompetitionListWindows", "TEditExDateForm",
         menu(MainCommand::ExceptionDates1Click)},
        {"app/CompetitionWindows.cpp: InstallCompetitionListWindows", "TEditTeamForm", menu(MainCommand::Teams1Click)},
        {"app/OrganisationWindows.cpp: InstallOrganisationWindows", "TEditLevelsForm",
         menu(MainCommand::SecurityLevelAdministration1Click)},
        {"app/OrganisationWindows.cpp: InstallOrganisationWindows", "TEditSportForm", menu(MainCommand::Sports1Click)},
        {"app/OrganisationWindows.cpp: InstallOrganisationWindows", "TEditUserForm",
         menu(MainCommand::UserAdministration1Click)},
        {"app/TribunalWindows.cpp: InstallTribunalWindows", "TEditTribunalForm",
         menu(MainCommand::PlayerTribunalAdministration1Click)},
        {"app/MailWindows.cpp: editEntity", "TClubsForm",
         [] { mail::MailOuter().editEntity(mail::Club, 9101, 0); }},
        {"app/MailWindows.cpp: editEntity", "TLeaguesForm",
         [] { mail::MailOuter().editEntity(mail::League, 9101, 0); }},
        {"competitions/forms/CompsForm.cpp: ShowCompsForm", "TCompsForm",
         [&] { competitions::ShowCompsForm(conn(), compId, 1, false); }},
        {"competitions/forms/WizardComp.cpp: ShowCompetitionWizard", "TWizardComp",
         [&] {
             // The answer is given inside the action because the test loop calls dialogs.clear()
             // just before each run; this way it is there for both.
             dialogs.answer(ui::Button::Yes, QStringLiteral("will not be saved"));
             (void)competitions::ShowCompetitionWizard(conn(), compId);
         }},
        {"competitions/forms/CompsFormQuick.cpp: TCompsForm::addQuickButtons", "TEditFixturesForm",
         quick("Add/Edit Finals Systems"), nullptr, MainCommand::FinalsSystems1Click},
        {"fixtures/forms/EditFixturesForm.cpp: TEditFixturesForm::Execute", "TEditFixturesForm",
         [&] { TEditFixturesForm::Execute(conn(), 0, 0, nullptr); }},
        {"competitions/forms/WizardComp.cpp: TWizardComp::addQuickButtons", "TLeaguesForm",
         wizard("Add/Edit Leagues@5")},
        {"organisation/forms/ClubsForm.cpp: TClubsForm::TClubsForm", "TLeaguesForm",
         [&] {
             TClubsForm club(conn());
             club.OpenFormWith(9101, QStringLiteral("Clubs"), 0);
             club.QuickAddLeagueClick();
             club.reject();
         }},
        {"competitions/forms/CompsFormTeams.cpp: TCompTeamsTab::TCompTeamsTab", "TMemberForm",
         [&] {
             const auto form = openCompetition(membersCompId);
             (void)form->teamsPage().AddNewMemberCompetitor();
         }},
        {"members/forms/MemberForm.cpp: ShowMemberForm", "TMemberForm", [] { ShowMemberForm(9101); }},
        {"organisation/forms/UpdateUmpiresForm.cpp: ShowMatchOfficialAllocation", "TUpdateUmpiresForm",
         [&] { ShowMatchOfficialAllocation(conn(), compId, 0); }},
        {"organisation/forms/SeasonForms.cpp: OpenSeasons", "TEditSeasonsForm", [&] { OpenSeasons(conn()); }},
        {"organisation/forms/SeasonForms.cpp: OpenAgeGroups", "TEditAgeGroupsForm", [&] { OpenAgeGroups(conn()); }},
        {"competitions/forms/VotingGradeForms.cpp: OpenGrades", "TEditGradeForm",
         [&] { competitions::OpenGrades(conn()); }},
        {"competitions/forms/VotingGradeForms.cpp: OpenVotingSystems", "TEditVoteSysForm",
         [&] { competitions::OpenVotingSystems(conn()); }},
        {"competitions/forms/VenueListForms.cpp: OpenVenueAdministration", "TEditGroundForm",
         [&] { competitions::OpenVenueAdministration(conn()); }},
        {"competitions/forms/EditSeedForm.cpp: OpenSeedTemplates", "TEditSeedForm",
         [&] { competitions::OpenSeedTemplates(conn()); }},
        {"organisation/forms/EditClubForm.cpp: OpenClubList", "TEditClubForm",
         [&] { OpenClubList(conn(), QStringLiteral("Clubs")); }},
        {"organisation/forms/LeaguesForms.cpp: OpenLeagueList", "TEditLeaguesForm",
         [&] { OpenLeagueList(conn(), QStringLiteral("League")); }},
        {"organisation/forms/PostcodeForms.cpp: OpenPostalCodes", "TEditPostcodeForm", [&] { OpenPostalCodes(conn()); }},
        {"organisation/forms/CodesForms.cpp: ShowCodesWindow", "TEditCodesForm",
         [&] { ShowCodesWindow(conn(), -21, true, false); }},
        {"organisation/forms/TribunalForm.cpp: EditSendOffCase", "TTribunalForm", [&] { EditSendOffCase(conn(), 0); }},
        {"organisation/forms/TribunalForm.cpp: OpenMatchTribunalCase", "TTribunalForm",
         [&] {
             OpenMatchTribunalCase(conn(), 9101, 9101, 0, compId, QDate::currentDate(), QDate::currentDate(),
                                   QStringLiteral("Send Off"), 0, false);
         }},
        {"organisation/forms/TribunalForm.cpp: AddTribunalAppearance", "TTribunalForm",
         [&] { AddTribunalAppearance(conn(), 9101); }},
        {"organisation/forms/TribunalForm.cpp: EditReportedOffence", "TTribunalForm",
         [&] {
             // The function under test works in its caller's transaction, so the place has to
             // supply one.
             db::Transaction tr(conn());
             (void)EditReportedOffence(tr, 0);
             // The transaction is rolled back only if it is still open, as the call may have ended
             // it; nothing is left pending for the next place.
             if (tr.isActive())
                 tr.rollback();
         }},
        {"organisation/forms/TeamsForm.cpp: TTeamsForm::Open", "TTeamsForm",
         [&] { (void)TTeamsForm::Open(conn(), TTeamsForm::ModeInsert, compId, -999, 1); }},
        {"results/forms/MatchEntryPages.cpp: TMatchOfficialsPage::AddClick", "TEditOfficialForm",
         [&] {
             results::TMatchOfficialsPage page(conn(), nullptr);
             page.Enter(0, compId);
             page.AddClick();
         },
         nullptr, MainCommand::UmpireAllocationByCompetition},
        {"organisation/forms/OfficialsPage.cpp: TOfficialsPage::openOfficial", "TEditOfficialForm",
         [&] {
             // The same official's window is opened from a match, a league, a club, a competition
             // and a venue, and each entry names the command it then answers to. Here the host is
             // a league, hence Leagues1Click.
             TLeaguesForm league(conn());
             league.OpenFormWith(9101, QStringLiteral("League"));
             league.officialsPage().addClick();
             league.reject();
         },
         nullptr, MainCommand::Leagues1Click},
        {"organisation/forms/OfficialForm.cpp: ShowMemberPositionWindow", "TEditOfficialForm",
         [&] {
             db::Transaction tr(conn());
             MemberPositionRequest request;
             request.MemberID = 9101;
             request.EntityID = 9101;
             // The kind of entity decides the command expected: a club here, so the entry ends in
             // Clubs1Click.
             request.EntityType = EntityClub;
             (void)ShowMemberPositionWindow(tr, request);
             if (tr.isActive())
                 tr.rollback();
         },
         nullptr, MainCommand::Clubs1Click},
        {"competitions/forms/CompsFormOfficials.cpp: TCompOfficialsTabs::TCompOfficialsTabs", "TEditOfficialForm",
         [&] {
             const auto form = openCompetition(compId);
             // Refused, Competition Details stops before it builds its pages.
             auto *officials = form->findChild<competitions::TCompOfficialsTabs *>();
             // No officials' pages is the right outcome for a user who may not write competitions,
             // so the action just ends. For a user who may, the assertion below makes their
             // absence a failure.
             if (!officials && !MayWrite(raCompetitions))
                 return;
             ASSERT_NE(officials, nullptr);
             officials->AddOfficialClick();
         },
         nullptr, MainCommand::Details1Click},
        {"app/FixtureWindows.cpp: editVenueOfficial", "TEditOfficialForm",
         [] { (void)fixtures::OuterWindows().editVenueOfficial(0, -1, 9101, 0); }, nullptr,
         MainCommand::VenueAdministrationClick},
        {"organisation/forms/EditClubForm.cpp: TEditClubForm::openClub", "TClubsForm",
         [&] {
             TEditClubForm clubs(conn());
             clubs.SetUpClubList(QStringLiteral("Clubs"));
             clubs.AddClick();
         }},
        {"organisation/forms/LeaguesForms.cpp: TLeaguesForm::openClub", "TClubsForm",
         [&] {
             TLeaguesForm league(conn());
             league.OpenFormWith(9101, QStringLiteral("League"));
             league.AddClubClick();
             league.reject();
         }},
        {"organisation/forms/CodesForms.cpp: TEditCodesForm::openCodeForm", "TCodesEditForm",
         [&] {
             TEditCodesForm codes(conn());
             // The code type has to be set before Load, which is called without arguments.
             codes.CodeType = -21;
             codes.Load();
             codes.AddBtnClick();
         }},
        {"organisation/forms/LeaguesForms.cpp: TEditLeaguesForm::openLeague", "TLeaguesForm",
         [&] {
             TEditLeaguesForm leagues(conn());
             leagues.OpenFormWith(QStringLiteral("League"));
             (void)leagues.addRecord();
         }},
        {"organisation/forms/PostcodeForms.cpp: TEditPostcodeForm::openPostcode", "TPostcodeForm",
         [&] {
             TEditPostcodeForm postcodes(conn());
             (void)postcodes.addRecord();
         }},
        {"organisation/forms/PostcodeForms.cpp: TEditPostcodeForm::Pick", "TEditPostcodeForm", {},
         "a look-up of the address boxes: no command's window, it writes nothing"},
        {"organisation/forms/UsersForms.cpp: TEditUserForm::openUserForm", "TUsersForm",
         [&] {
             TEditUserForm users(conn());
             users.AddBtnClick();
         }},
        {"competitions/forms/VotingGradeForms.cpp: TEditVoteSysForm::openVoteSys", "TVoteSysForm",
         [&] {
             competitions::TEditVoteSysForm votes(conn());
             (void)votes.addRecord();
         }},
        {"organisation/forms/EditTribunalForm.cpp: TEditTribunalForm::openCase", "TTribunalForm",
         [&] {
             TEditTribunalForm cases(conn());
             (void)cases.list().addRecord();
         }},
        {"fixtures/forms/EditFixturesForm.cpp: OpenTournamentFixture", "TTournamentFixtureForm",
         [&] { OpenTournamentFixture(conn(), -1); }},
        {"organisation/forms/TeamHomeVenuesForm.cpp: TEditTeamHomeVenues::EditClick", "TTeamsForm",
         [&] {
             TEditTeamHomeVenues venues(conn());
             venues.OpenFormWith(compId);
             // Stops here with a plain failure if the entered team isn't listed, instead of going
             // on to edit with no team there.
             ASSERT_FALSE(venues.teams().isEmpty());
             venues.EditClick();
         }},
        {"organisation/forms/TeamMovementForm.cpp: TTeamMovementForm::NewTeamForCompetition", "TTeamsForm",
         [&] {
             TTeamMovementForm movement(conn());
             TMoveComp comp;
             comp.CompID = compId;
             // Its caller's command shows what it raises.
             RunCommand(QString(), [&] { (void)movement.NewTeamForCompetition(comp); });
         }},
        {"organisation/forms/TeamMovementForm.cpp: TTeamMovementForm::NewPlayerTeam", "TTeamsForm",
         [&] {
             TTeamMovementForm movement(conn());
             // Stands in for the member picker and hands back the member made above, so no choice
             // has to be scripted.
             movement.pickMembers = [](const QString &, int, const QString &, int) { return QList<int>{9101}; };
             TMoveComp comp;
             comp.CompID = compId;
             comp.CompetitorType = 2;
             (void)movement.NewPlayerTeam(comp);
         }},
        {"results/forms/MatchEntryPages.cpp: TTeamOfficialsPage::RegisterClick", "TTeamsForm",
         [&] {
             results::TTeamOfficialsPage page(conn(), nullptr);
             page.OpenTeamOfficials(0, compId, teamId, teamId);
             page.RegisterClick(1);
         }},
        {"organisation/forms/UpdateUmpiresForm.cpp: TUpdateUmpiresForm::AddNewOfficialClick", "TMemberForm",
         [&] {
             TUpdateUmpiresForm allocation(conn());
             allocation.AddNewOfficialClick();
         }},
        {"members/forms/AddMemberWizardForm.cpp: AddMemberWithWizard", "TMemberForm",
         [&] {
             // Singles out the add-member wizard by its full class name as the window to accept,
             // since the window this entry is about is the member window and not the wizard.
             accepting = [](QWidget *w) { return w->inherits("pennant::TAddMemberWizardForm"); };
             (void)AddMemberWithWizard();
             // Emptied again so that the windows of later places aren't judged by this rule.
             accepting = {};
         }},
        {"members/forms/AddMemberWizardForm.cpp: ShowAddMemberWizard", "TAddMemberWizardForm",
         [] {
             NewMemberRecord record;
             (void)ShowAddMemberWizard(record);
         }},
        {"members/forms/EditPlayerForm.cpp: TEditPlayerForm::TEditPlayerForm", "TMemberForm",
         [&] {
             members::TEditPlayerForm list(conn(), false);
             // Takes the wizard's place and reports success with the record as it came, so
             // AddClick goes on without the wizard being shown.
             list.addMemberWizard = [](NewMemberRecord &) { return true; };
             list.AddClick();
         }},
        {"app/MemberWindows.cpp: InstallMemberListWindow", "TEditPlayerForm", menu(MainCommand::MemberAdminClick)},
        {"fixtures/forms/Pickers.cpp: ShowExceptionDate", "TExDateForm", [&] { ShowExceptionDate(conn(), compId); }},
        {"competitions/forms/VenueListForms.cpp: TEditExDateForm::openExDate", "TExDateForm",
         [&] {
             competitions::TEditExDateForm dates(conn());
             (void)dates.addRecord();
         }},
        {"fixtures/forms/FixtureWizardForm.cpp: TFixtureWizard::Execute", "TFixtureWizardForm",
         [&] {
             TFixtureWizard wizard(conn());
             fixtures::FixtureWizardSetup setup;
             setup.compId = compId;
             // The same number of teams as NUM_TEAMS was set to in the competition above.
             setup.numTeams = 4;
             setup.startDate = QDate::currentDate();
             fixtures::FixtureWizardChoice choice;
             (void)wizard.Execute(setup, choice);
         }},
    };

    // Every place the sources build a declared window in is here, and nothing else.
    const SourceScan scan = scanSources();
    // An empty scan would otherwise report every entry of the list as gone from the sources; the
    // message gives the folder that was read.
    ASSERT_FALSE(scan.declared.isEmpty()) << sourceRoot().toStdString();
    // Window and place are joined into one text, such as "TClubsForm in app/MailWindows.cpp:
    // editEntity", so that set differences do the whole comparison.
    QSet<QString> listed;
    for (const Place &p : places)
        listed.insert(QString::fromLatin1(p.window) + QStringLiteral(" in ") + QString::fromLatin1(p.where));
    QSet<QString> found;
    for (auto it = scan.places.cbegin(); it != scan.places.cend(); ++it)
        for (const QString &where : it.value())
            found.insert(it.key() + QStringLiteral(" in ") + where);
    // These failures don't stop the test, so one run names all the places that are missing.
    for (const QString &missing : found - listed)
        ADD_FAILURE() << "a place building a command's window is not run: " << missing.toStdString();
    for (const QString &gone : listed - found)
        ADD_FAILURE() << "no longer in the sources: " << gone.toStdString();

    for (const Place &p : places) {
        const QString window = QString::fromLatin1(p.window);
        // Puts the window and place into the message of any failure below, which would otherwise
        // look alike for all entries.
        SCOPED_TRACE(QStringLiteral("%1 in %2").arg(window, QString::fromLatin1(p.where)).toStdString());
        // An entry that isn't run still counts in the comparison above, but it has to give its
        // reason.
        if (!p.open) {
            EXPECT_NE(p.why, nullptr);
            continue;
        }
        // Must come before the search below, which has no upper end and stops only when a
        // command's name equals the declared one.
        ASSERT_TRUE(scan.declared.contains(window));
        // The entry's own command goes first; otherwise the declared name, which the scan holds as
        // text, is turned back into a command by trying the numbers from 0 upwards.
        const MainCommand command = p.command ? *p.command : [&] {
            for (int i = 0;; ++i)
                if (MainCommandName(MainCommand(i)) == scan.declared.value(window))
                    return MainCommand(i);
        }();
        const TMainCommandRights &rights = MainCommandRights(command);
        // A command that asks for no area and no kind refuses nobody, so only the allowed run is
        // made for it.
        if (!rights.areas.isEmpty() || rights.kinds != wkNone) {
            UserRights().LoadFromLevelStr(levelRefusingAreasOf(command));
            dialogs.clear();
            // Asked after the refusing level is loaded, so these are the words the menu would show
            // this user.
            const QString menuWords = CommandRefusal(command);
            // An empty text would mean the level doesn't refuse the command after all, and the
            // checks below would prove nothing.
            ASSERT_FALSE(menuWords.isEmpty());
            // Taken right before the place is run, so only what the run itself changes can show up
            // as a difference.
            const TableChecksums before = ReadTableChecksums(conn());
            const QStringList seen = windowsOf(p.open);
            // Other windows may open on the way, a host for instance; only the window under test
            // must not.
            for (const QString &name : seen)
                EXPECT_FALSE(isClass(name, window)) << "opened for a refused user";
            EXPECT_TRUE(texts().contains(menuWords)) << texts().join(QStringLiteral(" | ")).toStdString();
            // Compares the joined names with an empty text rather than testing for emptiness, so a
            // failure prints which tables changed.
            EXPECT_EQ(ChangedTables(before, ReadTableChecksums(conn())).join(QStringLiteral(", ")).toStdString(), "");
        }
        // The second run shows that the place really does lead to its window; without it, an
        // action that never reached the window would pass the refusal checks above.
        UserRights().LoadFromLevelStr(everyRight());
        dialogs.clear();
        const QStringList seen = windowsOf(p.open);
        // The window need only be among those seen, since a place may go through a host window or
        // a wizard first.
        EXPECT_TRUE(std::any_of(seen.cbegin(), seen.cend(), [&](const QString &name) { return isClass(name, window); }))
            << seen.join(QStringLiteral(", ")).toStdString();
    }
}

} // namespace

namespace {

// The window classes of the sources: a class whose bases lead to a window of
// the form foundation.
QSet<QString> windowClasses()
{
    // Reads the first public base and drops its namespace, so classes are followed by their bare
    // names.
    static const QRegularExpression derived(
        QStringLiteral("\\bclass\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+(?:[\\w]+::)*(\\w+)"));
    QMap<QString, QString> baseOf;
    for (QDirIterator it(sourceRoot(), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        // Blanked first, so that a class named in a comment or a string isn't taken for a
        // declaration.
        const QString code = codeOnly(readSource(it.next()));
        for (auto m = derived.globalMatch(code); m.hasNext();) {
            const QRegularExpressionMatch d = m.next();
            baseOf.insert(d.captured(1), d.captured(2));
        }
    }
    const QSet<QString> foundation{QStringLiteral("Form"), QStringLiteral("FormWidget"),
                                   QStringLiteral("FormMainWindow"), QStringLiteral("FormBase")};
    QSet<QString> windows;
    for (auto it = baseOf.cbegin(); it != baseOf.cend(); ++it) {
        QString base = it.value();
        // Climbs from base to base until it meets the foundation or a class with no known base.
        // With A derived from B and B from Form, A starts at B and moves to Form, so A is a
        // window. The limit of 16 ends the climb where bare names run in a circle, as when a class
        // derives from one of the same name in another namespace.
        for (int depth = 0; depth < 16 && !foundation.contains(base) && baseOf.contains(base); ++depth)
            base = baseOf.value(base);
        if (foundation.contains(base))
            windows.insert(it.key());
    }
    return windows;
}

} // namespace

// The tables the declared windows write are their commands' data: a window
// class that writes one of them declares a command too (the source read as
// above; a table written through a data set's update table).
TEST(WindowRightsSources, AWindowThatWritesACommandsTableDeclaresACommand)
{
    // Gathers the tables each class writes, gives every table written by a declared class an
    // owner, and then looks for undeclared windows that write an owned table.
    const SourceScan scan = scanSources();
    ASSERT_FALSE(scan.declared.isEmpty()) << sourceRoot().toStdString();
    const QSet<QString> windows = windowClasses();
    // A known window, as proof that the class scan works: with an empty set the last loop would
    // skip every class and the test would pass without checking anything.
    ASSERT_TRUE(windows.contains(QStringLiteral("TLeaguesForm")));
    // Catches table names written as a literal, bare or inside QStringLiteral. It has to run on
    // the raw text, because codeOnly blanks that very name.
    static const QRegularExpression updates(
        QStringLiteral("setUpdateTable\\(\\s*(?:QStringLiteral\\(\\s*)?\"(\\w+)\""));
    QMap<QString, QSet<QString>> written; // class: tables
    for (QDirIterator it(sourceRoot(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (!path.contains(QStringLiteral("/forms/")))
            continue;
        const QString text = readSource(path);
        // Used just to find the function around a match; the offsets agree because the two texts
        // have the same length.
        const QString code = codeOnly(text);
        for (auto m = updates.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch u = m.next();
            const QString cls = functionAround(code, u.capturedStart()).section(QStringLiteral("::"), -2, -2);
            // Upper case makes different spellings of one table the same key. Calls outside a
            // class's methods have no class and are left out.
            if (!cls.isEmpty())
                written[cls].insert(u.captured(1).toUpper());
        }
    }
    // When several declared classes write a table, the last in name order stays as its owner. That
    // affects only the wording of a failure, as the check asks just whether there is an owner.
    QMap<QString, QString> owner; // table: a declared class writing it
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        if (scan.declared.contains(it.key()))
            for (const QString &table : it.value())
                owner.insert(table, it.key());
    // Like the check on TLeaguesForm, this guards against an empty result: with no owners, no
    // table could fail below.
    ASSERT_TRUE(owner.contains(QStringLiteral("TRIBUNAL")));
    // Left to do, windows that serve several commands: the match entry
    // (Full Match Entry and Finals Match Results; the pickers run each as its
    // command) and the cricket days of a round or a match (a round's edit and
    // match entry alike).
    const QSet<QString> notYet{QStringLiteral("TGeneralResultsForm"), QStringLiteral("TCricketDatesForm")};
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // Classes that write tables but aren't windows themselves, such as pages inside one, are
        // passed over, as are the windows that already declare a command.
        if (!windows.contains(it.key()) || scan.declared.contains(it.key()) || notYet.contains(it.key()))
            continue;
        // Each shared table gives its own failure, naming the command and the declared class that
        // also write it.
        for (const QString &table : it.value())
            EXPECT_FALSE(owner.contains(table))
                << it.key().toStdString() << " writes " << table.toStdString() << ", the data of "
                << scan.declared.value(owner.value(table)).toStdString() << " (" << owner.value(table).toStdString()
                << "), and declares no command";
    }
}
