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

-- The period statements of the hourly monitor read the half-hours of the
-- feeders of one object and channel within days, summed per day and
-- half-hour. This index holds every column they read, in the order in which
-- they sum, so that they read neither the table nor a sort.
CREATE INDEX buf_v_int_period ON buf_v_int
    (syb_rnk, n_ob, n_gr_ty, dd_mm_yyyy, n_inter_ras, n_fid, val);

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

-- The same for the interval edition's statements: the values of one interval
-- length, day and range of interval numbers, summed per interval.
CREATE INDEX buf_v_ob_period ON buf_v_ob
    (syb_rnk, n_ob, n_gr_ty, interv, dd_mm_yyyy, n_inter, n_fid, val);
