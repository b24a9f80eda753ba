#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "platform/core/dataset.h"
#include "platform/core/db_waits.h"
#include "platform/core/sessions.h"
#include "platform/logon_dialog.h"

namespace common {

// Computer name that keys the workstation's indicators; set once when the
// data module is created.
extern QString CompName;

// The data module: both database connections of a monitor and the queries
// that several windows and dialogs share.
class TDM {
  public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    platform::MeteringSession OS_vemta;
    platform::LogonDialog OL_vemta;
    platform::ReferenceConnection OS_kor_acs;

    // Indicators of a workstation: parameter prm_comp_name.
    platform::DataSet q_sp;
    // Feeders of one indicator: parameter prm_id_sp.
    platform::DataSet q_sostav_sp;
    // Feeders of the metering database whose name holds the text of `filter`.
    platform::DataSet q_fider;

    // Starts one refresh of all windows: brings a lost metering session back
    // (EnsureMeteringSession) and bounds the waits on busy databases until
    // the returned round ends: locked files are waited for once, up to
    // kLockWaitMs, and what a server has not answered kRefreshDeadlineMs
    // after the start is cut off.
    [[nodiscard]] platform::WaitRound BeginRefresh();

    // Whether both databases answer at once and the metering tables
    // `meteringTables` can be read: asked before an automatic refresh while
    // the last refresh failed, so that a fault that lasts holds the screen
    // for a moment only (kProbeMs at most for a database, kPingWaitMs for a
    // server that has to be found again), not for a refresh's deadline. A
    // lost metering session is logged on again here once its server accepts
    // connections. Throws nothing.
    bool Answering(const QStringList& meteringTables);

    // Longest probe of a database that answers at once.
    static constexpr int kProbeMs = 250;
    // Longest wait for a server to say whether it accepts connections.
    static constexpr int kPingWaitMs = 150;

    // Longest run or lock wait of a metering statement on a server, kept by
    // the server: the session stays usable.
    static constexpr int kStatementTimeoutMs = 4000;
    // Longest wait of a refresh for a lock held elsewhere: a table locked on
    // the metering server (each statement), a locked SQLite file (the whole
    // refresh). Well below the statement limit, so that a lock that lasts
    // holds the screen for a moment per refresh only.
    static constexpr int kLockWaitMs = 400;
    // Longest time a refresh of all windows waits for a server in all, kept
    // by the client whatever the server does; a session cut off is logged on
    // again at the next refresh.
    static constexpr int kRefreshDeadlineMs = 4500;

    // Text of q_sostav_sp, also for readers that need a query of their own.
    static const QString kSostavSql;
    static const QString kMeteringConnection;
    static const QString kReferenceConnection;
};

extern TDM* DM;

}  // namespace common
