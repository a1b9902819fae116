// The CSV import bench's keyed reference: what the sqlite3 shell's ".import --csv --skip 1" does,
// as a program of the same SQLite build as the collection and keyed as the collection is keyed
// (the same cipher, key derivation and iteration count). The shell's own source does not ship
// with the build's amalgamation, so its import is done here the way the shell does it: one
// prepared INSERT of a parameter per column, every cell bound as text, the rows in one
// transaction. Arguments: the database file, the key (64 hex digits), the CREATE TABLE statement,
// the table's name and the CSV file. Links SQLite alone, so its start costs what the shell's does.

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int failed(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : "no database");
    sqlite3_close(db);
    return 1;
}

// Reads the next record of RFC 4180 CSV from text at position into cells; false at the end.
bool nextRecord(const std::string& text, size_t& position, std::vector<std::string>& cells)
{
    cells.clear();
    if (position >= text.size())
        return false;
    std::string cell;
    bool quoted = false;
    while (position < text.size()) {
        const char c = text[position++];
        if (quoted) {
            if (c != '"') {
                cell += c;
            } else if (position < text.size() && text[position] == '"') {
                cell += '"';
                ++position;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\n') {
            break;
        } else if (c != '\r') {
            cell += c;
        }
    }
    cells.push_back(std::move(cell));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    const std::string key = argv[2];
    std::string text;
    if (FILE* csv = std::fopen(argv[5], "rb")) {
        char buffer[1 << 16];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, csv)) > 0;)
            text.append(buffer, got);
        std::fclose(csv);
    } else {
        return 3;
    }

    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK)
        return failed(db, "open");
    const std::string keying = "PRAGMA hexkey = '" + key + "';";
    if (sqlite3_exec(db, keying.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed(db, "key");
    if (sqlite3_exec(db, argv[3], nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed(db, "create");

    size_t position = 0;
    std::vector<std::string> cells;
    if (!nextRecord(text, position, cells)) // the header row is skipped
        return failed(db, "header");
    const size_t columns = cells.size();
    std::string insert = std::string("INSERT INTO \"") + argv[4] + "\" VALUES (";
    for (size_t i = 0; i < columns; ++i)
        insert += i == 0 ? "?" : ",?";
    insert += ")";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return failed(db, "prepare");
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    while (nextRecord(text, position, cells)) {
        if (cells.size() == 1 && cells.front().empty())
            continue;
        for (size_t i = 0; i < columns; ++i) {
            if (i < cells.size())
                sqlite3_bind_text(statement, int(i + 1), cells[i].data(), int(cells[i].size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(statement, int(i + 1));
        }
        if (sqlite3_step(statement) != SQLITE_DONE)
            return failed(db, "insert");
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failed(db, "commit");
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
