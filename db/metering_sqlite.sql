-- Metering tables as the monitors read them, for the embedded demo (SQLite).
-- Days (dd_mm_yyyy) are text "YYYY-MM-DD 00:00:00".

CREATE TABLE syb_rnk (
    syb_rnk INTEGER NOT NULL PRIMARY KEY,
    txt     VARCHAR(100)
);

CREATE TABLE obekt (
    n_ob    INTEGER NOT NULL PRIMARY KEY,
    syb_rnk INTEGER NOT NULL,
    txt     VARCHAR(100)
);

CREATE TABLE fid (
    syb_rnk INTEGER NOT NULL,
    n_ob    INTEGER NOT NULL,
    n_fid   INTEGER NOT NULL,
    txt     VARCHAR(100),
    PRIMARY KEY (syb_rnk, n_ob, n_fid)
);

CREATE TABLE buf_v_int (
    syb_rnk     INTEGER NOT NULL,
    n_ob        INTEGER NOT NULL,
    n_fid       INTEGER NOT NULL,
    n_gr_ty     INTEGER NOT NULL,
    dd_mm_yyyy  TEXT NOT NULL,
    n_inter_ras INTEGER NOT NULL,
    val         DOUBLE PRECISION,
    PRIMARY KEY (syb_rnk, n_ob, n_fid, n_gr_ty, dd_mm_yyyy, n_inter_ras)
);

CREATE TABLE buf_v_ob (
    syb_rnk    INTEGER NOT NULL,
    n_ob       INTEGER NOT NULL,
    n_fid      INTEGER NOT NULL,
    n_gr_ty    INTEGER NOT NULL,
    interv     INTEGER NOT NULL,
    n_inter    INTEGER NOT NULL,
    dd_mm_yyyy TEXT NOT NULL,
    val        DOUBLE PRECISION,
    PRIMARY KEY (syb_rnk, n_ob, n_fid, n_gr_ty, interv, dd_mm_yyyy, n_inter)
);
