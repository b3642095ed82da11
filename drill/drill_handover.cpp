#include "drill/drill_handover.h"

#include "drill/drill_ledger.h"
#include "drill/drill_rig.h"
#include "eventbase/eventbase_store.h"
#include "eventbase/redundancy_link.h"
#include "station/station.h"

namespace qvx {

void BackupWatch::Look(DrillStation& backup, StartLedger& ledger, double run_seconds) {
    if (!backup.Running() || !backup.station() || !backup.store()) return;
    const bool active = backup.station()->run.MasterActive;
    if (active && !active_) ledger.TookOver(run_seconds);
    if (!active && active_) ledger.HandedBack(run_seconds);
    active_ = active;
    // A copy holds events from its first answer on, and is emptied when it is put in place whole
    // or given up (the link then counts the mirror as not started).
    const RedundancyLink& link = backup.store()->redundancy();
    const bool copying = link.PendingMirror().UBound() > 0;
    if (copying && !copying_) copy_begun_ = run_seconds;
    if (!copying && copying_ && link.MirrorStarted()) ledger.MirrorCopied(copy_begun_, run_seconds);
    copying_ = copying;
}

}  // namespace qvx
