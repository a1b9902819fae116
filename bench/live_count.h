#pragma once

// Prints what one re-run of the live item count costs on the database thread, at 2,000 and
// 10,000 firearms: reading every record of the kind (what a live list re-runs) against the
// count(*) the item count now runs.
void liveCountTimes();
