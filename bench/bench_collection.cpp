/*
 * Points XDG_DATA_HOME at the temporary folder before AppState is made, and restores it on
 * destruction.
 */
#include "bench/bench_collection.h"

#include "bench/task_result.h"
#include "tests/support/memory_key_value_store.h"

namespace bench {

BenchCollection::BenchCollection() : dataHome_(qgetenv("XDG_DATA_HOME"))
{
    qputenv("XDG_DATA_HOME", home_.path().toUtf8());
    AppState::Options options;
    options.store = std::make_shared<MemoryKeyValueStore>();
    options.pinIterations = 1000;
    state_ = std::make_unique<AppState>(options);
    finished(state_->init());
}

BenchCollection::~BenchCollection()
{
    // Destroyed while its folder still exists: home_ removes that after this body.
    state_.reset();
    qputenv("XDG_DATA_HOME", dataHome_);
}

} // namespace bench
