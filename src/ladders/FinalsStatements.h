#pragma once
// While a FinalsStatementsScope lives, the finals counts and registration
// updates run on Tr reuse their prepared statements (a rebuild runs them for
// every member row). Scopes do not nest: an inner one leaves the outer alone.
namespace pennant {
namespace db {
class Transaction;
}
namespace ladders_detail {

class FinalsStatementsScope
{
public:
    explicit FinalsStatementsScope(db::Transaction &tr);
    ~FinalsStatementsScope();
    FinalsStatementsScope(const FinalsStatementsScope &) = delete;
    FinalsStatementsScope &operator=(const FinalsStatementsScope &) = delete;

private:
    bool owner_ = false;
};

} // namespace ladders_detail
} // namespace pennant
