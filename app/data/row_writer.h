#pragma once

#include "app/data/column_positions.h"
#include "app/data/connection.h"
#include "app/data/date_time_value.h"
#include "app/data/insert_record.h"
#include "app/data/record.h"
#include "app/data/row.h"
#include "app/data/table_declaration.h"

#include <deque>
#include <memory>
#include <vector>

namespace data {

// What an insert does when the table holds a row of the same primary key already: fail, write
// nothing, or replace the stored row's columns with the written ones.
enum class OnConflict { fail, skip, update };

// Every INSERT of the data layer. A writer prepares one statement per table and shape (the
// columns written and the conflict rule) when it first meets it and keeps it while it lives, so a
// job that writes many rows through one writer (an import) compiles its statements once and
// builds no SQL text per row; a single write makes a writer for the moment. Local date-times are
// bound with offsets worked out once per day. Values are always bound, never written into SQL.
// Runs on the database worker, on the connection it was made with.
class RowWriter {
public:
    explicit RowWriter(Connection& connection);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    Connection& connection() const { return connection_; }

    // Writes every column of the row, empty fields as NULL. True when a row was written (false
    // only when OnConflict::skip found the key stored).
    bool write(const Row& row, OnConflict onConflict);
    // Writes the columns of a column map (SQL name to value; a map without columns inserts the
    // defaults). Throws ArgumentError for a name the table does not have.
    bool write(const TableDeclaration& table, const Record& columns, OnConflict onConflict);
    // Writes the given columns of the insert record.
    bool write(const InsertRecord& record, OnConflict onConflict);

    // Where the record keys of this writer's job sit in the table, kept while the writer lives
    // like its statements.
    ColumnPositions& positionsIn(const TableDeclaration& table);

private:
    struct Prepared;

    Statement& statement(const TableDeclaration& table, const std::vector<int>* columns, OnConflict onConflict);
    void bind(Statement& statement, int index, const Value& value);
    bool run(Statement& statement);

    Connection& connection_;
    std::vector<std::unique_ptr<Prepared>> prepared_;
    std::deque<ColumnPositions> positions_;
};

} // namespace data
