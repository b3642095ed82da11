// What the rig sees of the automation passing between the master and its backup: when the backup
// takes it over and hands it back, and when each whole copy of the master's table it makes began
// and was put in place. The ledger bounds the windows the mirroring leaves by these.
#pragma once

namespace qvx {

class DrillStation;
class StartLedger;

class BackupWatch {
public:
    // Looks at the backup after a step of the rig at run time run_seconds, and tells the ledger
    // what changed since the last look.
    void Look(DrillStation& backup, StartLedger& ledger, double run_seconds);

private:
    bool active_ = false;        // the backup runs the automation
    bool copying_ = false;       // a copy of the master's table is under way
    double copy_begun_ = 0;      // when its first answer came
};

}  // namespace qvx
