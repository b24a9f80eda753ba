-- Metering tables as the monitors read them, for a PostgreSQL server.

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
    dd_mm_yyyy  DATE NOT NULL,
    n_inter_ras INTEGER NOT NULL,
    val         DOUBLE PRECISION,
    PRIMARY KEY (syb_rnk, n_ob, n_fid, n_gr_ty, dd_mm_yyyy, n_inter_ras)
);

-- The period statements of the monitors look the feeders up by the key and
-- read nothing but the value: with it in the index the server reads the
-- index alone.
CREATE INDEX buf_v_int_period ON buf_v_int
    (syb_rnk, n_ob, n_fid, n_gr_ty, dd_mm_yyyy, n_inter_ras) INCLUDE (val);

CREATE TABLE buf_v_ob (
    syb_rnk    INTEGER NOT NULL,
    n_ob       INTEGER NOT NULL,
    n_fid      INTEGER NOT NULL,
    n_gr_ty    INTEGER NOT NULL,
    interv     INTEGER NOT NULL,
    n_inter    INTEGER NOT NULL,
    dd_mm_yyyy DATE NOT NULL,
    val        DOUBLE PRECISION,
    PRIMARY KEY (syb_rnk, n_ob, n_fid, n_gr_ty, interv, dd_mm_yyyy, n_inter)
);

CREATE INDEX buf_v_ob_period ON buf_v_ob
    (syb_rnk, n_ob, n_fid, n_gr_ty, interv, dd_mm_yyyy, n_inter) INCLUDE (val);
