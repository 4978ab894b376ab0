// The rules of the Member Details window that hold without the window.
#include "members/MemberDetails.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace pennant;

namespace {

// Expected order matters: configured names come first, in upper case, with blank lines and
// surrounding spaces dropped. The built-in names not already listed follow. So
// "FIRST_NAME\nDATE_OF_BIRTH" for client 0002 adds just SURNAME at the end, as the other two are
// already there.
TEST(MemberDetailsRules, CompulsoryColumns)
{
    struct Case {
        const char *memberFields;
        const char *clientId;
        QStringList expected;
    } cases[] = {
        {"", "", {"SURNAME", "FIRST_NAME"}},
        {"", "0002", {"SURNAME", "FIRST_NAME", "DATE_OF_BIRTH"}},
        {"internet\r\n\r\n  Suburb \n", "0001", {"INTERNET", "SUBURB", "SURNAME", "FIRST_NAME"}},
        {"FIRST_NAME\nDATE_OF_BIRTH", "0002", {"FIRST_NAME", "DATE_OF_BIRTH", "SURNAME"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompulsoryMemberFields(QString::fromUtf8(c.memberFields), QString::fromUtf8(c.clientId)), c.expected)
            << c.memberFields << " / " << c.clientId;
}

// An empty result means the name is acceptable. Blanks count as missing, and the surname is
// checked first, so a row lacking both names reports the surname.
TEST(MemberDetailsRules, NameProblems)
{
    struct Case {
        const char *surname, *firstName, *expected;
    } cases[] = {
        {"Smith", "Jo", ""},
        {"", "Jo", "Please enter a surname."},
        {"  ", "", "Please enter a surname."},
        {"Smith", " ", "Please enter a first name."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemberNameProblem(QString::fromUtf8(c.surname), QString::fromUtf8(c.firstName)),
                  QString::fromUtf8(c.expected));
}

// A null QChar stands for no main area, both going in and coming out.
TEST(MemberDetailsRules, MainAreaAfterARoleBoxClick)
{
    MemberRoleFlags none;
    MemberRoleFlags official;
    official.Official = true;
    MemberRoleFlags other1Only;
    other1Only.Other1 = true;
    MemberRoleFlags playerAndOther1;
    playerAndOther1.Player = true;
    playerAndOther1.Other1 = true;
    MemberRoleFlags misc;
    misc.Misc = true;
    MemberRoleFlags volunteer;
    volunteer.Volunteer = true;
    struct Case {
        // The role boxes as they stand after the click, which is why the row that checks Official
        // already has Official set.
        MemberRoleFlags flags;
        QChar mai;
        MemberRole clicked;
        bool checked;
        QChar expected;
    } cases[] = {
        {none, QLatin1Char('P'), MemberRole::Official, false, QChar()},          // nothing left: cleared
        {other1Only, QLatin1Char('1'), MemberRole::Other1, true, QChar()},       // Other roles alone do not count
        {official, QChar(), MemberRole::Official, true, QLatin1Char('O')},
        {misc, QChar(), MemberRole::Misc, true, QLatin1Char('M')},
        {volunteer, QChar(), MemberRole::Volunteer, true, QLatin1Char('V')},
        {playerAndOther1, QChar(), MemberRole::Other1, true, QLatin1Char('1')},
        {playerAndOther1, QLatin1Char('P'), MemberRole::Other1, true, QLatin1Char('P')},  // a choice stays
        {playerAndOther1, QChar(), MemberRole::Player, true, QChar()},          // season roles choose nothing
        {official, QChar(), MemberRole::Misc, false, QChar()},                   // unchecking chooses nothing
    };
    for (const Case &c : cases)
        EXPECT_EQ(MaiAfterRoleClick(c.flags, c.mai, c.clicked, c.checked), c.expected)
            << "mai '" << QString(c.mai).toStdString() << "' clicked " << int(c.clicked);
}

// P, C and U ask for the season roles to be worked out again and name no column. M, V, 1 and 2
// name the column to set, and O does neither.
TEST(MemberDetailsRules, WhatAMainAreaChoiceSets)
{
    struct Case {
        char mai;
        bool recalc;
        const char *column;
    } cases[] = {
        {'P', true, ""}, {'C', true, ""}, {'U', true, ""}, {'M', false, "MISC"},
        {'V', false, "VOLUNTEER"}, {'1', false, "OTHER1"}, {'2', false, "OTHER2"}, {'O', false, ""},
    };
    for (const Case &c : cases) {
        const MaiChoiceEffect e = MaiChoiceEffectOf(QLatin1Char(c.mai));
        EXPECT_EQ(e.RecalcSeasonRoles, c.recalc) << c.mai;
        EXPECT_EQ(e.SetColumn, QString::fromUtf8(c.column)) << c.mai;
    }
}

} // namespace

#include <platform/dialogs/ScriptedDialogs.h>

#include <optional>

namespace {

// An empty suburb takes the picked one without a question. A difference in case alone counts as
// the same suburb, so "riverton" keeps its typed spelling. Another spelling is replaced after a
// Yes.
TEST(MemberDetailsRules, TheSuburbAfterAPostalCodePick)
{
    struct Case {
        const char *typed, *picked;
        std::optional<ui::Button> answer;  // the replace question, when asked
        const char *kept;
    } cases[] = {
        {"", "Riverton", std::nullopt, "Riverton"},
        {"riverton", "RIVERTON", std::nullopt, "riverton"},
        {"Rivertn", "Riverton", ui::Button::Yes, "Riverton"},
        {"Rivertn", "Riverton", ui::Button::No, "Rivertn"},
    };
    for (const Case &c : cases) {
        // New dialogs for each case keep the count of questions at the end to this case alone. The
        // tested function takes no dialogs argument, so it reaches them through the scope object
        // on the next line.
        ui::ScriptedDialogs dialogs;
        ui::ScopedDialogs use(dialogs);
        // The answer has to be queued before the call, because the question is put and answered
        // inside it.
        if (c.answer)
            dialogs.answer(*c.answer, QStringLiteral("Would you like to replace suburb \"%1\" with \"%2\"?")
                                          .arg(QString::fromUtf8(c.typed), QString::fromUtf8(c.picked)));
        EXPECT_EQ(SuburbAfterPostcodePick(QString::fromUtf8(c.typed), QString::fromUtf8(c.picked)),
                  QString::fromUtf8(c.kept))
            << c.typed;
        // This also catches a question asked when the case expects none.
        EXPECT_EQ(dialogs.asked().size(), c.answer ? 1 : 0);
    }
}

} // namespace
