#include "u_dm.h"

#include "connect_databases.h"
#include "platform/core/compname.h"
#include "platform/core/connect_string.h"
#include "platform/core/server_ping.h"

namespace common {

QString CompName;
TDM* DM = nullptr;

namespace {

// Rows of the feeder list read at once: more than a maximised picker shows.
constexpr int kFeederListReadAhead = 100;

}  // namespace

const QString TDM::kMeteringConnection = QStringLiteral("OS_vemta");
const QString TDM::kReferenceConnection = QStringLiteral("OS_kor_acs");
const QString TDM::kSostavSql = QStringLiteral(
    "select sp.id, sp.idname, s.syb_rnk, s.n_ob, s.n_fid, s.znak_po, s.sum_znak\n"
    "from vemta_sp_sostav s, vemta_sp sp\n"
    "where s.id_sp = sp.id\n"
    "  and s.id_sp = :prm_id_sp\n"
    "order by s.n_fid");

TDM::TDM()
    : OS_vemta(kMeteringConnection),
      OL_vemta(QStringLiteral("Подключение к БД Вемта-Центр")),
      OS_kor_acs(kReferenceConnection),
      q_sp(kReferenceConnection, QStringLiteral("select * \n"
                                                "from vemta_sp t\n"
                                                "where upper(comp_name) = upper(:prm_comp_name)")),
      q_sostav_sp(kReferenceConnection, kSostavSql),
      q_fider(kMeteringConnection,
              QStringLiteral("select t.n_ob, t.syb_rnk, t.n_fid, s.txt syb, o.txt obj, t.txt fid\n"
                             "from fid t, obekt o, syb_rnk s\n"
                             "where t.n_ob = o.n_ob\n"
                             "  and t.syb_rnk = s.syb_rnk\n"
                             "  and t.n_fid <> 0\n"
                             "  and upper(t.txt) like '%'||upper(:filter)||'%'\n"
                             "\n"
                             "order by s.txt, o.txt, t.txt")) {
    // The feeder list follows every keystroke of the picker's filter: it shows
    // its first rows at once and reads the rest on a thread of its own, so
    // that the dialog answers while the list completes; a server that does
    // not answer is given up on as in a refresh.
    q_fider.SetReadAhead(kFeederListReadAhead);
    q_fider.SetRestServerDeadline(std::chrono::milliseconds(kRefreshDeadlineMs));
    q_sp.SetUpdateTable(QStringLiteral("vemta_sp"), {QStringLiteral("id")});
    OS_vemta.StatementTimeoutMs = kStatementTimeoutMs;
    OS_vemta.LockTimeoutMs = kLockWaitMs;
    CompName = platform::ComputerName();
}

platform::WaitRound TDM::BeginRefresh() {
    platform::WaitRound round{std::chrono::milliseconds(kRefreshDeadlineMs),
                              std::chrono::milliseconds(kLockWaitMs)};
    EnsureMeteringSession(OS_vemta);
    return round;
}

bool TDM::Answering(const QStringList& meteringTables) {
    using std::chrono::milliseconds;
    try {
        if (!platform::SqliteFileAnswers(kReferenceConnection, milliseconds(kProbeMs))) {
            return false;
        }
        const platform::ConnectTarget target = platform::ParseConnectString(OS_vemta.LogonDatabase);
        if (target.kind == platform::ConnectTarget::Kind::Sqlite) {
            return platform::SqliteFileAnswers(kMeteringConnection, milliseconds(kProbeMs));
        }
        if (OS_vemta.Lost()) {
            // Logging on to a server that does not answer would hold the
            // screen for the whole connect timeout.
            if (platform::ServerAccepts(target, milliseconds(kPingWaitMs)) != true ||
                !EnsureMeteringSession(OS_vemta)) {
                return false;
            }
        }
        return OS_vemta.Answers(meteringTables, milliseconds(kProbeMs));
    } catch (const std::exception&) {
        return false;
    }
}

TDM::~TDM() {
    q_sp.Close();
    q_sostav_sp.Close();
    q_fider.Close();
    OS_vemta.LogOff();
    OS_kor_acs.Close();
    CompName.clear();
}

}  // namespace common
