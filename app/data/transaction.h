#pragma once

#include "app/data/connection.h"

#include <type_traits>
#include <utility>

namespace data {

// A transaction on the database worker. The outermost one is BEGIN … COMMIT; one opened inside
// it becomes a savepoint. A failed inner step rolls back its savepoint and dooms the whole: the
// outermost commit then rolls back everything and fails.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    void rollback() noexcept;

    Connection& connection_;
    int depth_;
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
