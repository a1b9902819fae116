#pragma once

#include "app/app_state.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>

namespace bench {

// A collection opened for one measurement: a data folder of its own (the data home is put back
// when it goes), its key kept in memory and its PIN quick to derive. state().db() is empty when
// the collection did not open.
class BenchCollection {
public:
    BenchCollection();
    ~BenchCollection();
    BenchCollection(const BenchCollection&) = delete;
    BenchCollection& operator=(const BenchCollection&) = delete;

    AppState& state() { return *state_; }
    // A path in the measurement's own folder, for files it makes beside the collection.
    QString filePath(const QString& name) const { return home_.filePath(name); }
    // Removes the folder now, for a measurement that ends the process without unwinding.
    void removeFolder() { home_.remove(); }

private:
    QTemporaryDir home_;
    QByteArray dataHome_;
    std::unique_ptr<AppState> state_;
};

} // namespace bench
