#pragma once

#include "app/platform/running_copy.h"

#include <chrono>
#include <memory>

// How long a start waits for the running copy of its collection to answer; that copy may itself
// be starting.
inline constexpr std::chrono::milliseconds handOverPatience{5000};

// What a start of the program settled about its collection before touching anything of it.
struct CollectionClaim {
    // This copy's hold on the collection, kept while it runs; none when another copy runs the
    // collection, or when the hold could not be taken at all (recorded in the diagnostic log; the
    // start goes on, and opening the collection reports what is wrong with its folder).
    std::unique_ptr<platform::RunningCopy> hold;
    // Another copy runs the collection and came forward: this start has handed over to it.
    bool handedOver = false;
    // This start may not run the collection: its lock cannot be used, so no copy could keep a
    // second one away, or the copy that holds it did not come forward. The user has been told why.
    bool refused = false;

    // This start ends here, without a window of its own.
    bool ends() const { return handedOver || refused; }
};

// Takes the collection (the data folder) for this start, then has the work folders of estate
// packets and reports that an earlier copy left behind removed on a worker. While another running copy holds
// it, asks that copy to come to the front with the request; when it does not answer within the
// patience, tells the user in one sentence that Quelbrook is already running, and what to do
// when it cannot be reached at all, and refuses the start. A copy that ends
// meanwhile lets this start take the collection after all. When something other than a plain
// file stands where the lock belongs, or the lock file may not be opened or made in the folder,
// tells the user so and refuses the start. Needs the
// application object of startApplicationModule.
CollectionClaim claimCollection(const platform::ComeForwardRequest& request = {},
                                std::chrono::milliseconds patience = handOverPatience);
