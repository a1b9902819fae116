#!/usr/bin/env bash
# Shows that the code-rule and layer checks find what they are meant to find: each break of a rule
# below is planted, one at a time, in a scratch copy of the sources, and the check must fail naming
# the planted file; each allowed form is planted too, and the checks must pass with it. Prints one
# line a case, and fails when a check missed a break or refused an allowed form.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for folder in app tests bench tools; do
    cp -r "$root/$folder" "$scratch/$folder"
done

caught=0
missed=0
# case WHAT CHECK FILE: plants the text read from standard input as FILE (below the scratch copy)
# and runs tools/CHECK there. WHAT starts with "break:" for a break the check must name, "allowed:"
# for a form it must let pass.
case_of() {
    local what="$1" check="$2" file="$3" output status=0
    mkdir -p "$(dirname "$scratch/$file")"
    cat > "$scratch/$file"
    output="$("$scratch/tools/$check" 2>&1)" || status=$?
    rm "$scratch/$file"
    if [[ "$what" == break:* ]] && ((status != 0)) && grep -q "^$file:" <<< "$output"; then
        caught=$((caught + 1))
        echo "found    $what ($file)"
    elif [[ "$what" == allowed:* ]] && ((status == 0)); then
        caught=$((caught + 1))
        echo "passed   $what ($file)"
    else
        missed=$((missed + 1))
        echo "WRONG    $what ($file): $check exited $status" >&2
        printf '%s\n' "$output" >&2
    fi
}

# The checks pass on the sources as they are.
for check in check-code-rules.sh check-layers.sh; do
    "$scratch/tools/$check" || { echo "tools/$check fails on the sources themselves" >&2; exit 1; }
done

case_of "break: a catch in the backup engine that drops the cause" check-code-rules.sh app/services/backup/planted.cpp <<'EOF'
void copyAll()
{
    try {
        copyEach();
    } catch (const std::exception&) {
        return;
    }
}
EOF
case_of "break: a catch in the CSV engine that drops the cause" check-code-rules.sh app/services/csv/planted.cpp <<'EOF'
bool readAll() { try { return readEach(); } catch (...) { return false; } }
EOF
case_of "break: a catch in the program's state that drops the cause" check-code-rules.sh app/state/planted.cpp <<'EOF'
void State::load() { try { read(); } catch (const LoadError& error) { loaded_ = false; } }
EOF
case_of "break: a catch in a screen that shows the cause without recording it" check-code-rules.sh app/ui/planted.cpp <<'EOF'
void Screen::save() { try { store(); } catch (const std::exception& e) { showSnack(e.what()); } }
EOF
case_of "break: a coroutine taking a record by reference" check-code-rules.sh app/services/planted.cpp <<'EOF'
QCoro::Task<> saveRecord(data::SharedDatabase database, const data::Record& record)
{
    co_await database->write(record);
}
EOF
case_of "break: a coroutine taking the database by reference" check-code-rules.sh app/services/planted.cpp <<'EOF'
QCoro::Task<int> countRows(AppDatabase& database) { co_return co_await database.count(); }
EOF
case_of "break: a coroutine with a trailing return type taking a pointer" check-code-rules.sh app/reports/planted.cpp <<'EOF'
auto Report::build(data::PhotoRepository* photos, QString kind) -> QCoro::Task<QByteArray>
{
    co_return co_await photos->bytes(kind);
}
EOF
case_of "break: a coroutine lambda taking a string by reference" check-code-rules.sh app/ui/planted.cpp <<'EOF'
void Screen::start() { runDetached([](const QString& name) -> QCoro::Task<> { co_await show(name); }(name_)); }
EOF
case_of "break: a capturing lambda in an awaited call" check-code-rules.sh app/services/planted.cpp <<'EOF'
QCoro::Task<> Service::run() { co_await database_->run([this](Connection& c) { work(c); }); }
EOF
case_of "break: a template lambda in an awaited call" check-code-rules.sh app/services/planted.cpp <<'EOF'
QCoro::Task<> Service::run() { co_await database_->run([&]<typename C>(C& c) { work(c); }); }
EOF
case_of "break: an init-capture with a subscript in an awaited call" check-code-rules.sh tests/planted.cpp <<'EOF'
QCoro::Task<> check() { co_await runOnWorker([first = rows[0]] { return first; }); }
EOF
case_of "break: a conditional expression in an awaited call" check-code-rules.sh app/ui/planted.cpp <<'EOF'
QCoro::Task<> Screen::save() { co_await store(flag_ ? std::optional(text_) : std::nullopt); }
EOF
case_of "break: a range-for awaiting in its initialiser" check-code-rules.sh bench/planted.cpp <<'EOF'
QCoro::Task<> each() { for (const auto& row : co_await reading()) use(row); }
EOF
case_of "break: an upward include" check-layers.sh app/data/planted.cpp <<'EOF'
#include "app/ui/kit/theme.h"
EOF
case_of "break: an upward include written # include" check-layers.sh app/data/planted.cpp <<'EOF'
#  include "app/ui/kit/theme.h"
EOF
case_of "break: an upward include written <app/...>" check-layers.sh app/data/planted.cpp <<'EOF'
#include <app/ui/kit/theme.h>
EOF
case_of "break: an upward include written \"../ui/...\"" check-layers.sh app/data/planted.cpp <<'EOF'
#include "../ui/kit/theme.h"
EOF
case_of "break: an include of the same layer written from the folder" check-layers.sh app/data/planted.cpp <<'EOF'
#include "row.h"
EOF

case_of "allowed: recorded, rethrown, kept, passed on or said why" check-code-rules.sh app/services/planted.cpp <<'EOF'
void a() { try { f(); } catch (...) { recordSwallowedFailure(QStringLiteral("f")); } }
void b() { try { f(); } catch (const std::exception&) { throw; } }
std::exception_ptr c() { try { f(); } catch (...) { return std::current_exception(); } return {}; }
void d() { try { f(); } catch (const std::exception& error) { throw WriteError(error.what()); } }
void e() { try { f(); } catch (const Cancelled&) { return; } }
void g()
{
    try {
        f();
    } catch (const BusyError&) {
        // Not recorded: the next attempt reports its own cause.
    }
}
EOF
case_of "allowed: coroutines taking values and what outlives them" check-code-rules.sh app/ui/planted.cpp <<'EOF'
QCoro::Task<> open(QWidget* context, AppState& state, const models::TableItemKind& kind, QString id)
{
    co_await show(context, state, kind, id);
}
// Outlives the task: the caller awaits it at once.
QCoro::Task<> finish(Job& job) { co_await job.done(); }
QCoro::Task<> forward(const QString& name) { return open(nullptr, app(), kind(), name); }
EOF
case_of "allowed: lambdas without captures, subscripts and bindings in awaited expressions" check-code-rules.sh app/services/planted.cpp <<'EOF'
QCoro::Task<> Service::run()
{
    const auto [rows, count] = co_await reading[0];
    co_await database_->run([](Connection& c) { work(c); });
    co_await tasks_[index_];
}
EOF

echo "$caught cases right, $missed wrong"
((missed == 0))
