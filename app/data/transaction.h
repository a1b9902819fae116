#pragma once

#include "app/data/connection.h"

#include <type_traits>
#include <utility>

namespace data {

// A transaction on the database worker. The outermost one is BEGIN … COMMIT; one opened inside
// it becomes a savepoint. A failed inner step rolls back its savepoint and dooms the whole: the
// outermost commit then rolls back everything and fails. A savepoint opened as Failure::staysInside
// instead keeps its failure to itself: rolled back, it undoes what ran inside it (the doom of a
// failed step within included) and the enclosing transaction can still commit.
class Transaction {
public:
    enum class Failure { doomsTheWhole, staysInside };

    explicit Transaction(Connection& connection, Failure failure = Failure::doomsTheWhole);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    void rollback() noexcept;

    Connection& connection_;
    int depth_;
    bool isolated_;
    bool doomedBefore_;
    bool finished_ = false;
};

// Runs f inside a transaction and commits when it returns normally.
template <class F>
auto inTransaction(Connection& connection, F&& f)
{
    Transaction transaction(connection);
    if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
        f();
        transaction.commit();
    } else {
        auto result = f();
        transaction.commit();
        return result;
    }
}

} // namespace data
