#pragma once
// The windows of the rest of the program as the member tests see them: each
// opening is noted by name, and each window answers with what its function
// gives (by default: nothing chosen, nothing saved). Installed while it lives;
// the windows installed before are put back when it goes.

#include "members/MemberOuterWindows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pennant::test {

class TestMemberWindows final : public MemberOuterWindows {
public:
    TestMemberWindows() : before_(InstallMemberOuterWindows(this)) {}
    ~TestMemberWindows() override { InstallMemberOuterWindows(before_); }
    TestMemberWindows(const TestMemberWindows &) = delete;
    TestMemberWindows &operator=(const TestMemberWindows &) = delete;

    std::function<int(const EditCodesRequest &)> codes = [](const EditCodesRequest &) { return 0; };
    std::function<std::optional<PostcodePick>(const QString &suburb, const QString &state, const QString &country)>
        postcode = [](const QString &, const QString &, const QString &) { return std::optional<PostcodePick>(); };
    std::function<void(int playerId)> tribunal = [](int) {};
    std::function<void(const QString &commandName)> command = [](const QString &) {};
    std::function<MemberPositionResult(db::Transaction &, const MemberPositionRequest &)> position =
        [](db::Transaction &, const MemberPositionRequest &) { return MemberPositionResult{}; };
    std::function<bool(db::DataSet &payment)> umpirePayment = [](db::DataSet &) { return false; };
    std::function<void(const QString &tableName)> customFields = [](const QString &) {};
    // "codes", "postcode", "tribunal", "command <name>", "position",
    // "payment", "custom fields", in order.
    QStringList opened;

    int editCodes(const EditCodesRequest &request) override
    {
        opened << QStringLiteral("codes");
        return codes(request);
    }
    std::optional<PostcodePick> pickPostcode(const QString &suburb, const QString &state, const QString &country) override
    {
        opened << QStringLiteral("postcode");
        return postcode(suburb, state, country);
    }
    void addTribunalAppearance(int playerId) override
    {
        opened << QStringLiteral("tribunal");
        tribunal(playerId);
    }
    void runMainCommand(MainCommand mainCommand) override
    {
        const QString commandName = MainCommandName(mainCommand);
        opened << QStringLiteral("command ") + commandName;
        command(commandName);
    }
    MemberPositionResult editPosition(db::Transaction &tr, const MemberPositionRequest &request) override
    {
        opened << QStringLiteral("position");
        return position(tr, request);
    }
    bool editUmpirePayment(db::DataSet &payment) override
    {
        opened << QStringLiteral("payment");
        return umpirePayment(payment);
    }
    void editCustomFields(const QString &tableName) override
    {
        opened << QStringLiteral("custom fields");
        customFields(tableName);
    }

private:
    MemberOuterWindows *before_;
};

} // namespace pennant::test
